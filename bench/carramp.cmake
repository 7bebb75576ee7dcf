# Frame cost of CarRamp's longest jump (run-up, flight with thrust, landing, the roll to rest),
# and the load time of its level.
add_executable(bench_carramp ${CMAKE_CURRENT_LIST_DIR}/carramp_bench.cpp)
target_link_libraries(bench_carramp PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
