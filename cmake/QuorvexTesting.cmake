# quorvex_add_test(<name> LABEL <label> SOURCES <files...> LIBS <targets...> [WIDGETS] [OWN_DISPLAY]
#                  [SESSION_BUS] [REAL_TIME] [ENVIRONMENT <VAR=value...>] [TIMEOUT <s>])
# One GoogleTest executable per behaviour area, registered with ctest under its library's label.
# WIDGETS runs it in a QApplication (window tests) instead of a QCoreApplication. OWN_DISPLAY
# gives it an X display and sound server of its own (scripts/test-env): tests that drive the
# pointer and keyboard with XTest or depend on focus would otherwise disturb each other when
# ctest runs them in parallel on one display. SESSION_BUS runs it on a D-Bus session bus of its
# own (dbus-run-session), which starts the services it is asked for. REAL_TIME runs it alone: it checks the pace of
# live capture or a clock, which a machine busy with other tests cannot keep.
find_package(GTest REQUIRED)

function(quorvex_add_test name)
  cmake_parse_arguments(T "WIDGETS;OWN_DISPLAY;SESSION_BUS;REAL_TIME" "LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "quorvex_add_test(${name}) needs a LABEL")
  endif()
  add_executable(${name} ${T_SOURCES})
  if(T_WIDGETS)
    set(main quorvex_test_widgets_main)
  else()
    set(main quorvex_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} quorvex_test_support ${main} GTest::gtest GTest::gmock)
  set(command $<TARGET_FILE:${name}>)
  if(T_SESSION_BUS)
    set(command dbus-run-session -- ${command})
  endif()
  if(T_OWN_DISPLAY)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/test-env ${command})
  else()
    add_test(NAME ${name} COMMAND ${command})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
  if(T_REAL_TIME)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(T_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
endfunction()
