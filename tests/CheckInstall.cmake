# Installs the build into a throw-away prefix and checks that every file a
# desktop needs is where it belongs; where the desktop's own tools are
# installed, also that they accept the entry and the file type.
# Run with -DBUILD_DIR=<the build folder> -DPREFIX=<a folder to fill>.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(expected
  bin/tessarel
  bin/tessarel-cli
  share/tessarel/tessarel.Conv5Pre
  share/tessarel/tessarel.html
  share/applications/tessarel.desktop
  share/mime/packages/tessarel.xml)
foreach(name apps/tessarel mimetypes/application-x-tessarel-tileset)
  list(APPEND expected share/icons/hicolor/scalable/${name}.svg)
  foreach(size 16 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/${name}.png)
  endforeach()
endforeach()
set(missing "")
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "Not installed:\n  ${text}")
endif()
foreach(program tessarel tessarel-cli)
  file(READ ${PREFIX}/bin/${program} head LIMIT 4 HEX)
  if(NOT head STREQUAL "7f454c46")
    message(FATAL_ERROR "bin/${program} is not a program")
  endif()
endforeach()

file(READ ${PREFIX}/share/applications/tessarel.desktop entry)
foreach(line "Exec=tessarel --open %f" "Icon=tessarel" "Categories=Graphics;"
    "MimeType=application/x-tessarel-tileset;image/bmp;image/png;")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "tessarel.desktop lacks \"${line}\"")
  endif()
endforeach()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/tessarel.desktop
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR out)
    message(FATAL_ERROR "desktop-file-validate:\n${out}")
  endif()
endif()

# The file type as the desktop learns it: the glob in the compiled database.
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
  execute_process(COMMAND ${UPDATE_MIME} ${PREFIX}/share/mime
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "update-mime-database:\n${out}")
  endif()
  file(READ ${PREFIX}/share/mime/globs2 globs)
  string(FIND "${globs}" "application/x-tessarel-tileset:*.sets" at)
  if(at LESS 0)
    message(FATAL_ERROR "*.sets is not known as application/x-tessarel-tileset:\n${globs}")
  endif()
endif()

# Kept only when a check failed, to look at.
file(REMOVE_RECURSE ${PREFIX})
