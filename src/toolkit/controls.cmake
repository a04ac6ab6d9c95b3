# The list, scroll bar, text box and popup menu: natively their tables run
# as tests named after each control; the Windows tree gives those names to
# the controls' tests under Wine (tests/controls). The core's toolkit_test leaves
# their files out.
set(ZUL_CONTROL_TESTS "/(text_buffer|text_mode|text_editor|text_box|list_model|list_layout|list_view|scroll_bar|popup_menu|menu)[a-z_]*_test\\.cpp$")

function(zul_add_control_tests)
  if(ZUL_WIN32)
    # The text box's input method (imm32.dll is a known DLL).
    target_link_libraries(zul_toolkit_win32 PUBLIC imm32)
    return()
  endif()
  set(_dir ${CMAKE_CURRENT_SOURCE_DIR})
  target_sources(zul_toolkit_fake PRIVATE ${_dir}/fake/fake_services.h ${_dir}/fake/services_fixture.h)
  zul_add_gtest(text_box SOURCES ${_dir}/text_buffer_test.cpp ${_dir}/text_mode_test.cpp ${_dir}/text_editor_test.cpp
                ${_dir}/text_box_test.cpp LIBS zul_toolkit_fake)
  zul_add_gtest(list_view SOURCES ${_dir}/list_model_test.cpp ${_dir}/list_layout_test.cpp ${_dir}/list_view_test.cpp
                LIBS zul_toolkit_fake)
  zul_add_gtest(scroll_bar SOURCES ${_dir}/scroll_bar_model_test.cpp ${_dir}/scroll_bar_test.cpp LIBS zul_toolkit_fake)
  # The install log under load (scripts/bench.d/log-list.sh).
  add_executable(log_list_bench ${_dir}/bench/log_list_bench.cpp)
  target_link_libraries(log_list_bench PRIVATE zul_toolkit_fake)
  zul_add_gtest(popup_menu SOURCES ${_dir}/popup_menu_test.cpp ${_dir}/menu_window_test.cpp LIBS zul_toolkit_fake)
endfunction()
