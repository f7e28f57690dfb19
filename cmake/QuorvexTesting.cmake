# quorvex_add_test(<name> LABEL <label> SOURCES <files...> LIBS <targets...> [WIDGETS] [OWN_DISPLAY]
#                  [SESSION_BUS] [REAL_TIME] [ENVIRONMENT <VAR=value...>] [TIMEOUT <s>])
# One GoogleTest executable per behaviour area, registered with ctest under its library's label.
# WIDGETS runs it in a QApplication (window tests) instead of a QCoreApplication. OWN_DISPLAY
# gives it an X display and sound server of its own (scripts/test-env): tests that drive the
# pointer and keyboard with XTest or depend on focus would otherwise disturb each other when
# ctest runs them in parallel on one display. SESSION_BUS runs it on a D-Bus session bus of its
# own (dbus-run-session), which starts the accessibility bus when asked and no other service
# (tests/support/session_bus.conf.in). REAL_TIME runs it alone (RUN_SERIAL): it needs the machine's real time (sound played and captured, the pace of live
# capture or of a clock, frame rates, the sound's timing against the picture), which tests
# running beside it would take, so a two-core machine runs it as it would alone. Everything else
# waits for what it needs with a deadline and may run beside anything.
#
# quorvex_add_test_variant(<name> OF <test> [ARGS <arguments...>] [ENVIRONMENT <VAR=value...>]
#                          [TIMEOUT <s>])
# The executable of `quorvex_add_test(<test> ...)` run once more on a test desktop of its own
# (scripts/test-env) with other arguments (a --gtest_filter) and environment (a window manager,
# a scale): it keeps the test's label, environment and REAL_TIME.
find_package(GTest REQUIRED)

# The session bus of a SESSION_BUS test starts the accessibility bus (Qt publishes its widgets
# there, AT-SPI reads the caret) and nothing else the machine has installed.
set(QUORVEX_TEST_BUS_SERVICES ${CMAKE_BINARY_DIR}/test-session-bus/services)
file(REMOVE_RECURSE ${QUORVEX_TEST_BUS_SERVICES})
file(MAKE_DIRECTORY ${QUORVEX_TEST_BUS_SERVICES})
if(EXISTS /usr/share/dbus-1/services/org.a11y.Bus.service)
  file(COPY /usr/share/dbus-1/services/org.a11y.Bus.service DESTINATION ${QUORVEX_TEST_BUS_SERVICES})
endif()
set(QUORVEX_TEST_SESSION_BUS_CONFIG ${CMAKE_BINARY_DIR}/test-session-bus/session.conf)
configure_file(${PROJECT_SOURCE_DIR}/tests/support/session_bus.conf.in ${QUORVEX_TEST_SESSION_BUS_CONFIG} @ONLY)

# Registers a command as a test with what every test has: its label, time limit, environment,
# and RUN_SERIAL for a test that needs the machine's real time.
function(quorvex_register_test name)
  cmake_parse_arguments(T "REAL_TIME" "LABEL;TIMEOUT" "COMMAND;ENVIRONMENT" ${ARGN})
  add_test(NAME ${name} COMMAND ${T_COMMAND})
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

function(quorvex_add_test name)
  cmake_parse_arguments(T "WIDGETS;OWN_DISPLAY;SESSION_BUS;REAL_TIME" "LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "quorvex_add_test(${name}) needs a LABEL")
  endif()
  add_executable(${name} ${T_SOURCES})
  # moc only for tests that declare QObjects of their own (or their headers do): an empty moc
  # step and its translation unit cost every test executable.
  set(moc OFF)
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(header_base ${source} NAME_WLE)
    get_filename_component(folder ${source} DIRECTORY)
    foreach(file ${source} ${folder}/${header_base}.h)
      if(EXISTS ${file})
        file(STRINGS ${file} declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(declarations)
          set(moc ON)
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${name} PROPERTIES AUTOMOC ${moc})
  if(T_WIDGETS)
    set(main quorvex_test_widgets_main)
    quorvex_precompile_headers(${name} test_widgets)
  else()
    set(main quorvex_test_main)
    quorvex_precompile_headers(${name} test)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} quorvex_test_support ${main} GTest::gtest GTest::gmock)
  set(command $<TARGET_FILE:${name}>)
  if(T_SESSION_BUS)
    set(command dbus-run-session --config-file=${QUORVEX_TEST_SESSION_BUS_CONFIG} -- ${command})
  endif()
  if(T_OWN_DISPLAY)
    set(command ${PROJECT_SOURCE_DIR}/scripts/test-env ${command})
  endif()
  set(real_time)
  if(T_REAL_TIME)
    set(real_time REAL_TIME)
  endif()
  quorvex_register_test(${name} COMMAND ${command} LABEL "${T_LABEL}" TIMEOUT "${T_TIMEOUT}"
    ENVIRONMENT ${T_ENVIRONMENT} ${real_time})
  # What its variants keep.
  set_target_properties(${name} PROPERTIES QUORVEX_TEST_LABEL "${T_LABEL}" QUORVEX_TEST_ENVIRONMENT "${T_ENVIRONMENT}"
    QUORVEX_TEST_REAL_TIME "${T_REAL_TIME}" QUORVEX_TEST_SESSION_BUS "${T_SESSION_BUS}")
endfunction()

function(quorvex_add_test_variant name)
  cmake_parse_arguments(T "" "OF;TIMEOUT" "ARGS;ENVIRONMENT" ${ARGN})
  get_target_property(label ${T_OF} QUORVEX_TEST_LABEL)
  if(NOT label)
    message(FATAL_ERROR "quorvex_add_test_variant(${name}): ${T_OF} is not a quorvex_add_test test")
  endif()
  get_target_property(environment ${T_OF} QUORVEX_TEST_ENVIRONMENT)
  if(NOT environment)
    set(environment)
  endif()
  get_target_property(real_time ${T_OF} QUORVEX_TEST_REAL_TIME)
  get_target_property(session_bus ${T_OF} QUORVEX_TEST_SESSION_BUS)
  set(command $<TARGET_FILE:${T_OF}> ${T_ARGS})
  if(session_bus)
    set(command dbus-run-session --config-file=${QUORVEX_TEST_SESSION_BUS_CONFIG} -- ${command})
  endif()
  if(real_time)
    set(real_time REAL_TIME)
  else()
    set(real_time)
  endif()
  quorvex_register_test(${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/test-env ${command} LABEL "${label}"
    TIMEOUT "${T_TIMEOUT}" ENVIRONMENT ${environment} ${T_ENVIRONMENT} ${real_time})
endfunction()
