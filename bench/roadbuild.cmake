# RoadBuild: the solver on the hardest shipped board, the frame cost while cars drive and blocks
# turn, and the level load time.
add_executable(bench_roadbuild ${CMAKE_CURRENT_LIST_DIR}/roadbuild_bench.cpp)
target_link_libraries(bench_roadbuild PRIVATE minicars_app_lib minicars_minigames_RoadBuild_puzzle benchmark::benchmark
                      benchmark::benchmark_main)
target_compile_definitions(bench_roadbuild PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
