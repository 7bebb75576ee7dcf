# Frame cost of RoadTurn at its busiest shipped traffic, and the load time of its level.
add_executable(bench_roadturn ${CMAKE_CURRENT_LIST_DIR}/roadturn_bench.cpp)
target_link_libraries(bench_roadturn PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
