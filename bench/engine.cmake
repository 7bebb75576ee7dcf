# Frame cost of a large scene where few components run, and whole headless autoplay runs:
# the slowest frame, level loads, fsyncs and the boot with a fresh data folder.
add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
target_link_libraries(bench_engine PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_engine PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
