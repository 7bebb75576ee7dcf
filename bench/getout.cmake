# Solver benchmark for GetOut: the boards whose search visits the most positions, and the last one.
add_executable(bench_getout_solver ${CMAKE_CURRENT_LIST_DIR}/getout_solver_bench.cpp)
target_link_libraries(bench_getout_solver PRIVATE minicars_minigames_GetOut_puzzle benchmark::benchmark)
target_compile_definitions(bench_getout_solver PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")

# Frame cost of a GetOut level while a car is dragged, and the load time of a 7x7 board.
add_executable(bench_getout_level ${CMAKE_CURRENT_LIST_DIR}/getout_level_bench.cpp)
target_link_libraries(bench_getout_level PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
