# Runs the screenshot driver into a throw-away folder and checks that it
# wrote every picture. Run with -DTOOL=<tessarel-screenshots> -DOUT=<folder>.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${TOOL} ${OUT} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tessarel-screenshots failed (${result}):\n${out}")
endif()
foreach(name main-window editing-a-cell convolution color-reduce transparency palette-file grid-found
    export-game-engine)
  set(picture ${OUT}/${name}.png)
  if(NOT EXISTS ${picture})
    message(FATAL_ERROR "${name}.png was not written")
  endif()
  file(SIZE ${picture} size)
  if(size LESS 2000)
    message(FATAL_ERROR "${name}.png is only ${size} bytes")
  endif()
endforeach()
