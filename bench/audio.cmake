# Mixer cost: one SDL-sized buffer (1024 stereo frames at 44100 Hz) with N playing voices.
add_executable(bench_audio ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp)
target_link_libraries(bench_audio PRIVATE minicars_platform_audio benchmark::benchmark benchmark::benchmark_main)
