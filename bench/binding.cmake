# Template expansion and a language switch with many bound labels.
add_executable(bench_binding ${CMAKE_CURRENT_LIST_DIR}/binding_bench.cpp)
target_link_libraries(bench_binding PRIVATE minicars_app_lib minicars_binding_components benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_binding PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
