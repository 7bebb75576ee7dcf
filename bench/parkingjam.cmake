# ParkingJam: the solver on the hardest shipped lot, and the game in the headless engine.
add_executable(bench_parkingjam_solver ${CMAKE_CURRENT_LIST_DIR}/parkingjam_solver_bench.cpp)
target_link_libraries(bench_parkingjam_solver PRIVATE minicars_minigames_ParkingJam_puzzle benchmark::benchmark
                                                      benchmark::benchmark_main)
target_compile_definitions(bench_parkingjam_solver PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")

add_executable(bench_parkingjam_level ${CMAKE_CURRENT_LIST_DIR}/parkingjam_level_bench.cpp)
target_link_libraries(bench_parkingjam_level PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
