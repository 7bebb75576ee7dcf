# Frame cost of CarHill on its longest, steepest shipped level, and the cost of loading it.
add_executable(bench_carhill ${CMAKE_CURRENT_LIST_DIR}/carhill_bench.cpp)
target_link_libraries(bench_carhill PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
