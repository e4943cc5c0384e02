# CheckLayers.cmake: fails when a file under src/ includes a header of a subsystem that is
# not below its own. Run as: cmake -DSOURCE_DIR=<tree holding src/> -P CheckLayers.cmake
#
# The layers, lowest first; a subsystem uses only those of a lower rank. sound and gl share
# a rank and do not use each other; io/rar is part of io.
cmake_minimum_required(VERSION 3.25)

set(layer_ranks platform=0 log=1 io=2 script=3 sound=4 gl=4 texture=5 plugin=6 demo=7 capture=8 app=9)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers.cmake needs -DSOURCE_DIR=<tree holding src/>")
endif()
foreach(entry ${layer_ranks})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 layer)
  list(GET pair 1 rank)
  set(rank_of_${layer} ${rank})
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.inc)
set(violations 0)
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" own ${file})
  if(NOT DEFINED rank_of_${own})
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^/\"]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^/\"]+)/.*" "\\1" used "${line}")
    if(used STREQUAL own OR NOT DEFINED rank_of_${used})
      continue()
    endif()
    if(NOT rank_of_${used} LESS rank_of_${own})
      message(SEND_ERROR "src/${file}: ${own} may not include ${used} (${line}); layers point one way")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()
if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the layer order")
endif()
list(LENGTH files count)
message(STATUS "${count} files, every include points down the layers")
