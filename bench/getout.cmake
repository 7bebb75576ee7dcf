# Solver benchmark for GetOut: solves the hardest shipped boards.
add_executable(bench_getout_solver ${CMAKE_CURRENT_LIST_DIR}/getout_solver_bench.cpp)
target_link_libraries(bench_getout_solver PRIVATE minicars_minigames_GetOut_puzzle benchmark::benchmark)
target_compile_definitions(bench_getout_solver PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
