# Frame cost of RoadCrash's busiest shipped level (twelve rivals on the city block), and its load.
add_executable(bench_roadcrash ${CMAKE_CURRENT_LIST_DIR}/roadcrash_bench.cpp)
target_link_libraries(bench_roadcrash PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
