# site_add_test(NAME src...): a Qt Test executable registered with ctest, run on the offscreen
# platform with a UTF-8 locale, a timeout and the test-data folder.
# No test reaches the desktop's session bus; a test named in SITE_BUS_TESTS runs on a private
# bus of its own under dbus-run-session.
function(site_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE siteclient_lib site_test_support Qt6::Test)
  if(name IN_LIST SITE_BUS_TESTS)
    find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
    add_test(NAME ${name} COMMAND ${DBUS_RUN_SESSION} -- $<TARGET_FILE:${name}>)
  elseif(WIN32)
    # Without a console (as under Wine) Qt Test's plain report goes to the debugger; its TAP
    # report goes to the output.
    add_test(NAME ${name} COMMAND ${name} -o -,tap)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;QT_MEDIA_BACKEND=gstreamer;SITE_TESTDATA=${PROJECT_SOURCE_DIR}/tests/data;SITE_BUILD=${PROJECT_BINARY_DIR};DBUS_SESSION_BUS_ADDRESS=")
  # Chromium inside Qt WebEngine frees some of its own objects with a mismatched size when a
  # page goes; AddressSanitizer would stop the test there. The check stays on for every other test.
  if(SITECLIENT_SANITIZE AND name IN_LIST SITE_BROWSER_TESTS)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
      "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")
  endif()
endfunction()
