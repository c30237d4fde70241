# site_add_test(NAME src...): a Qt Test executable registered with ctest, run on the offscreen
# platform with a UTF-8 locale, a timeout and the test-data folder.
function(site_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE siteclient_lib site_test_support Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;QT_MEDIA_BACKEND=gstreamer;SITE_TESTDATA=${PROJECT_SOURCE_DIR}/tests/data;SITE_BUILD=${PROJECT_BINARY_DIR}")
endfunction()
