# Frame cost of Overtake at its densest shipped traffic, and the load time of its level.
add_executable(bench_overtake ${CMAKE_CURRENT_LIST_DIR}/overtake_bench.cpp)
target_link_libraries(bench_overtake PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
