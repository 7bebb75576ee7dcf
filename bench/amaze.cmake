# Amaze: the solver on the hardest shipped maze, a headless frame while the car slides, level load.
add_executable(bench_amaze ${CMAKE_CURRENT_LIST_DIR}/amaze_bench.cpp)
target_link_libraries(bench_amaze PRIVATE minicars_app_lib minicars_minigames_Amaze_puzzle benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_amaze PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
