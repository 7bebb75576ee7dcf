# Frame cost of DrivePark's busiest shipped level while the bot parks, and its load time.
add_executable(bench_drivepark ${CMAKE_CURRENT_LIST_DIR}/drivepark_bench.cpp)
target_link_libraries(bench_drivepark PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_drivepark PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
