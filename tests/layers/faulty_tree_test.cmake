# The layer check run on a small tree with one of each fault must name every one of them.
# Run as: cmake -DCHECK=.../check_layers.cmake -DLAYERS=... -P faulty_tree_test.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(tree ${CMAKE_CURRENT_LIST_DIR}/faulty ABSOLUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} "-DLAYERS=${LAYERS}" -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
if(result EQUAL 0)
  message(FATAL_ERROR "the faulty tree passed the layer check:\n${out}")
endif()
set(expected
    "engine/core/Clock.h includes engine/ui/Panel.h: core may not use simulation"
    "engine/physics is on an include loop \\(it uses engine/tween\\)"
    "engine/tween is on an include loop \\(it uses engine/physics\\)"
    "game/hud/Gauge.cpp includes <SDL.h>: only the platform layer may"
    "game/hud/Gauge.cpp includes <GL/gl.h>: only the platform layer may"
    "game/hud/Gauge.cpp includes engine/platform/Window.h: the game does not use the platform layer"
    "engine/ui/Sound.cpp includes game/hud/Gauge.h: the engine knows nothing of the game")
foreach(line ${expected})
  if(NOT out MATCHES "${line}")
    message(FATAL_ERROR "the layer check did not report \"${line}\":\n${out}")
  endif()
endforeach()
if(out MATCHES "Window.h includes <SDL.h>" OR out MATCHES "engine/ui/Panel.h includes")
  message(FATAL_ERROR "the layer check reported an include that keeps to the layers:\n${out}")
endif()
