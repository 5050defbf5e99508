# The Windows programs' own parts: vortaki.exe a windowed program started by
# SDL's WinMain (which hands main() UTF-8 arguments), both with the game's
# icon and a version resource. Included by CMakeLists.txt when WIN32.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VORTAKI_ICO ${CMAKE_BINARY_DIR}/generated/vortaki.ico)
set(VORTAKI_ICO_PICTURES)
foreach(size 16 32 48 256)
  list(APPEND VORTAKI_ICO_PICTURES ${VORTAKI_ICON_DIR}/${size}x${size}/apps/vortaki.png)
endforeach()
add_custom_command(OUTPUT ${VORTAKI_ICO}
                   COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/windows/make_ico.py ${VORTAKI_ICO} ${VORTAKI_ICO_PICTURES}
                   DEPENDS ${VORTAKI_ICO_PICTURES} ${CMAKE_SOURCE_DIR}/windows/make_ico.py
                   COMMENT "Packing the Windows icon")

function(vortaki_windows_resources target description)
  set(VORTAKI_PROGRAM ${target})
  set(VORTAKI_FILE_DESCRIPTION "${description}")
  set(rc ${CMAKE_BINARY_DIR}/generated/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/windows/vortaki.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VORTAKI_ICO})
  target_sources(${target} PRIVATE ${rc} ${VORTAKI_ICO})
endfunction()

vortaki_windows_resources(vortaki-replay "VORTAKI replay tool")
if(TARGET vortaki)
  set_target_properties(vortaki PROPERTIES WIN32_EXECUTABLE ON)
  target_link_libraries(vortaki PRIVATE SDL2::SDL2main)
  vortaki_windows_resources(vortaki "VORTAKI")
endif()
