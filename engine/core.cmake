# The scene engine proper: objects, frame loop, routines, tweens, physics, input, camera and platform helpers.
list(APPEND ENGINE_SOURCES
  number_text.cpp object.cpp small_blocks.cpp scene.cpp tween.cpp physics.cpp input.cpp camera.cpp random.cpp assets.cpp files.cpp log.cpp audio.cpp
  engine.cpp comfort.cpp render/screen.cpp render/headless/headless_renderer.cpp)
