# The window's tests run offscreen with Qt's test helpers; they are built only with
# the window.
if(TARGET x2v_gui)
  find_package(Qt6 QUIET COMPONENTS Test)
  add_executable(gui_screenshot ${CMAKE_CURRENT_LIST_DIR}/screenshot.cpp)
  target_link_libraries(gui_screenshot PRIVATE x2v_gui)

  if(Qt6Test_FOUND)
    add_executable(test_app_gui ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp ${CMAKE_CURRENT_LIST_DIR}/grid_view_test.cpp)
    target_link_libraries(test_app_gui PRIVATE x2v_gui Qt6::Test GTest::gtest)
    target_compile_definitions(test_app_gui PRIVATE
      X2V_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      X2V_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/golden"
      X2V_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(test_app_gui DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()

  # The real program under a virtual X server: its window must appear with its caption.
  find_program(X2V_XVFB_RUN xvfb-run)
  find_program(X2V_XWININFO xwininfo)
  if(X2V_XVFB_RUN AND X2V_XWININFO)
    add_test(NAME gui_window_under_xvfb
      COMMAND ${X2V_XVFB_RUN} -a -s "-screen 0 1280x1024x24"
        /bin/sh ${CMAKE_CURRENT_LIST_DIR}/find_window.sh $<TARGET_FILE:xls2vcard-gui>
        ${CMAKE_SOURCE_DIR}/samples/contacts.xls)
    set_tests_properties(gui_window_under_xvfb PROPERTIES TIMEOUT 60 RUN_SERIAL TRUE)
  endif()
endif()
