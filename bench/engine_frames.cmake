# Frame times (median, 99th percentile, worst) of scenes that spawn every frame: 5,000 scenery
# objects under one parent, and Overtake with 100 traffic cars.
add_executable(bench_engine_frames ${CMAKE_CURRENT_LIST_DIR}/engine_frames_bench.cpp)
target_link_libraries(bench_engine_frames PRIVATE minicars_app_lib benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_engine_frames PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
