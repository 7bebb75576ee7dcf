# Frame cost of TrafficRun's busiest shipped level (dozens of passing cars), and its load time.
add_executable(bench_trafficrun ${CMAKE_CURRENT_LIST_DIR}/trafficrun_bench.cpp)
target_link_libraries(bench_trafficrun PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
