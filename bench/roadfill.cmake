# RoadFill: the solver on the hardest shipped boards, and the headless frame cost while the car
# drives and the load time of the largest board.
add_executable(bench_roadfill_solver ${CMAKE_CURRENT_LIST_DIR}/roadfill_solver_bench.cpp)
target_link_libraries(bench_roadfill_solver PRIVATE minicars_minigames_RoadFill_puzzle benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_roadfill_solver PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")

add_executable(bench_roadfill_level ${CMAKE_CURRENT_LIST_DIR}/roadfill_level_bench.cpp)
target_link_libraries(bench_roadfill_level PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
