# Cost of a physics step: 50 and 200 bodies on a mesh ground (falling into a pile, and at rest), and
# 1, 10 and 30 cars on wheel colliders driving over it.
add_executable(bench_physics ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp)
target_link_libraries(bench_physics PRIVATE minicars_platform_engine benchmark::benchmark benchmark::benchmark_main)
