# DriveGame: parsing the longest song's beatmap, a headless frame at the busiest moment of the
# fastest song, and (bench_drive_window, in the window with the SDL output) the drift between the
# audio clock and the track clock over a song. The window part needs a display:
# scripts/with_display.sh build/bench/bench_drive_window starts a virtual one if there is none.
add_executable(bench_drive ${CMAKE_CURRENT_LIST_DIR}/drive_bench.cpp)
target_link_libraries(bench_drive PRIVATE minicars_app_lib minicars_minigames_DriveGame benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_drive PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
add_executable(bench_drive_window ${CMAKE_CURRENT_LIST_DIR}/drive_bench.cpp)
target_link_libraries(bench_drive_window PRIVATE minicars_app_lib minicars_minigames_DriveGame minicars_platform_window
                      benchmark::benchmark benchmark::benchmark_main)
target_compile_definitions(bench_drive_window PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}" MINICARS_DRIVE_WINDOW=1)
