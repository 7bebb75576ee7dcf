# Frame cost of RoadChase at its busiest shipped level (three chasers, wrecks, peels), and its load.
add_executable(bench_roadchase ${CMAKE_CURRENT_LIST_DIR}/roadchase_bench.cpp)
target_link_libraries(bench_roadchase PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
