# Frame cost of the car wash while the bot sprays its hardest shipped level, that level's load,
# and one brush stamp with its coverage update.
add_executable(bench_carwash ${CMAKE_CURRENT_LIST_DIR}/carwash_bench.cpp)
target_link_libraries(bench_carwash PRIVATE minicars_app_lib minicars_minigames_CarWash benchmark::benchmark
                      benchmark::benchmark_main)
target_compile_definitions(bench_carwash PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
