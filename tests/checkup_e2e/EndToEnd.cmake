# The real program from a copy of the program folder on Xvfb; registry and desktop changes are put
# back by the seeds.
mt_add_gtest(NAME checkup_e2e
  SOURCES CheckupEndToEndTest.cpp ScreenCheck.cpp
  LIBS checkup_seed gdi32 user32 TIMEOUT 300 LABELS checkup)
add_dependencies(checkup_e2e MorvelTavrin DIVode DIRidorer skin_files app_config OxLog wndshot home_page_list)
set_tests_properties(checkup_e2e PROPERTIES RESOURCE_LOCK "xvfb_windows;registry" ENVIRONMENT
  "HOME=${CMAKE_BINARY_DIR}/test-home;WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=")
