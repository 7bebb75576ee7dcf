# Frames per second of a GetOut level drawn in the window at its default size. It needs a
# display: scripts/with_display.sh build/bench/bench_window starts a virtual one if there is none.
add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
target_link_libraries(bench_window PRIVATE minicars_app_lib minicars_platform_window benchmark::benchmark)
