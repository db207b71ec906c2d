#!/usr/bin/env bash
# Builds the browser build's libraries from the Debian sources that sources.sh unpacked, into
# libs/<key>/ of the cache (include/ and lib/), and prints that folder. The key names every
# source's version, the compiler's and this script's own text, so a second run reuses the build
# and a change to any of them makes a new one.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

SRC_DIR="$SKYDROP_WEB_CACHE/src"

# The unpacked source of one package (sources.sh keeps one version of each).
source_of() {
  local dirs=("$SRC_DIR/$1"_*/)
  local dir="${dirs[0]}"
  [ ${#dirs[@]} -eq 1 ] && [ -f "$dir/.unpacked" ] || {
    echo "web: no unpacked source of $1 in $SRC_DIR (run scripts/web/sources.sh)" >&2
    exit 1
  }
  echo "${dir%/}"
}

key_text() {
  emcc --version | head -1
  cat "${BASH_SOURCE[0]}"
  local pkg
  for pkg in "${SKYDROP_WEB_SOURCES[@]}"; do basename "$(source_of "$pkg")"; done
}
KEY="$(key_text | sha256sum | cut -c1-16)"
PREFIX="$SKYDROP_WEB_CACHE/libs/$KEY"
if [ -f "$PREFIX/.built" ]; then
  echo "$PREFIX"
  exit 0
fi

SDL="$(source_of libsdl2)"
BULLET="$(source_of bullet)"
SQLITE="$(source_of sqlite3)"
IMGUI="$(source_of imgui)"
SPDLOG="$(source_of spdlog)"
FMT="$(source_of fmtlib)"
GLM="$(source_of glm)"
JSON="$(source_of nlohmann-json3)"
CLI11="$(source_of cli11)"
STB="$(source_of libstb)"

# Built beside the final folder and renamed into place, so an interrupted build is never taken
# for a finished one.
WORK="$PREFIX.partial"
rm -rf "$WORK"
mkdir -p "$WORK/include" "$WORK/lib" "$WORK/obj"
INC="$WORK/include"
OBJ="$WORK/obj"

# Compiles each source (paths relative to $1) with the given flags, $SKYDROP_WEB_JOBS at a time,
# into $OBJ/<lib>/ and archives them as lib<lib>.a. Arguments: lib, source root, compiler,
# flags..., --, files...
compile_lib() {
  local lib="$1" root="$2" compiler="$3"
  shift 3
  local flags=()
  while [ "$1" != "--" ]; do
    flags+=("$1")
    shift
  done
  shift
  local out="$OBJ/$lib"
  mkdir -p "$out"
  local f
  for f in "$@"; do
    [ -f "$root/$f" ] || {
      echo "web: $lib: $root/$f is missing" >&2
      exit 1
    }
  done
  printf '%s\n' "$@" | xargs -P "$SKYDROP_WEB_JOBS" -I{} sh -c \
    'o="$1/$(echo "$2" | tr / _).o"; shift 2; exec "$@" -o "$o"' _ "$out" {} \
    "$compiler" "${flags[@]}" -c "$root/{}"
  emar rcs "$WORK/lib/lib$lib.a" "$out"/*.o
}

web_log "building SDL2 from $(basename "$SDL")"
# emscripten's own SDL2 recipe (tools/ports/sdl2.py, written for 2.0.20), plus the files SDL
# gained since; the stock SDL_config.h picks SDL_config_emscripten.h, so no configure step.
SDL_FILES=(
  SDL.c SDL_assert.c SDL_dataqueue.c SDL_error.c SDL_hints.c SDL_log.c SDL_list.c SDL_guid.c
  SDL_utils.c atomic/SDL_atomic.c atomic/SDL_spinlock.c audio/SDL_audio.c audio/SDL_audiocvt.c
  audio/SDL_audiodev.c audio/SDL_audiotypecvt.c audio/SDL_mixer.c audio/SDL_wave.c
  cpuinfo/SDL_cpuinfo.c dynapi/SDL_dynapi.c events/SDL_clipboardevents.c
  events/SDL_displayevents.c events/SDL_dropevents.c events/SDL_events.c events/SDL_gesture.c
  events/SDL_keyboard.c events/SDL_mouse.c events/SDL_quit.c events/SDL_touch.c
  events/SDL_windowevents.c events/SDL_keysym_to_scancode.c events/SDL_scancode_tables.c
  file/SDL_rwops.c haptic/SDL_haptic.c joystick/SDL_gamecontroller.c joystick/SDL_joystick.c
  joystick/controller_type.c power/SDL_power.c render/SDL_d3dmath.c render/SDL_render.c
  render/SDL_yuv_sw.c render/direct3d/SDL_render_d3d.c render/direct3d11/SDL_render_d3d11.c
  render/opengl/SDL_render_gl.c render/opengl/SDL_shaders_gl.c
  render/opengles/SDL_render_gles.c render/opengles2/SDL_render_gles2.c
  render/opengles2/SDL_shaders_gles2.c render/psp/SDL_render_psp.c
  render/software/SDL_blendfillrect.c render/software/SDL_blendline.c
  render/software/SDL_blendpoint.c render/software/SDL_drawline.c render/software/SDL_drawpoint.c
  render/software/SDL_render_sw.c render/software/SDL_rotate.c render/software/SDL_triangle.c
  sensor/SDL_sensor.c sensor/dummy/SDL_dummysensor.c stdlib/SDL_crc16.c stdlib/SDL_crc32.c
  stdlib/SDL_getenv.c stdlib/SDL_iconv.c stdlib/SDL_malloc.c stdlib/SDL_qsort.c
  stdlib/SDL_stdlib.c stdlib/SDL_string.c stdlib/SDL_strtokr.c thread/SDL_thread.c
  timer/SDL_timer.c video/SDL_RLEaccel.c video/SDL_blit.c video/SDL_blit_0.c video/SDL_blit_1.c
  video/SDL_blit_A.c video/SDL_blit_N.c video/SDL_blit_auto.c video/SDL_blit_copy.c
  video/SDL_blit_slow.c video/SDL_bmp.c video/SDL_clipboard.c video/SDL_egl.c
  video/SDL_fillrect.c video/SDL_pixels.c video/SDL_rect.c video/SDL_shape.c
  video/SDL_stretch.c video/SDL_surface.c video/SDL_video.c video/SDL_vulkan_utils.c
  video/SDL_yuv.c video/emscripten/SDL_emscriptenevents.c
  video/emscripten/SDL_emscriptenframebuffer.c video/emscripten/SDL_emscriptenmouse.c
  video/emscripten/SDL_emscriptenopengles.c video/emscripten/SDL_emscriptenvideo.c
  audio/emscripten/SDL_emscriptenaudio.c video/dummy/SDL_nullevents.c
  video/dummy/SDL_nullframebuffer.c video/dummy/SDL_nullvideo.c video/yuv2rgb/yuv_rgb.c
  audio/disk/SDL_diskaudio.c audio/dummy/SDL_dummyaudio.c loadso/dlopen/SDL_sysloadso.c
  power/emscripten/SDL_syspower.c joystick/emscripten/SDL_sysjoystick.c
  filesystem/emscripten/SDL_sysfilesystem.c timer/unix/SDL_systimer.c
  haptic/dummy/SDL_syshaptic.c main/dummy/SDL_dummy_main.c locale/SDL_locale.c
  locale/emscripten/SDL_syslocale.c misc/SDL_url.c misc/dummy/SDL_sysurl.c
  thread/generic/SDL_syscond.c thread/generic/SDL_sysmutex.c thread/generic/SDL_syssem.c
  thread/generic/SDL_systhread.c thread/generic/SDL_systls.c
)
compile_lib SDL2 "$SDL/src" emcc -O2 -w -sUSE_SDL=0 -I"$SDL/include" -- "${SDL_FILES[@]}"
mkdir -p "$INC/SDL2"
cp "$SDL"/include/*.h "$INC/SDL2/"

web_log "building Bullet from $(basename "$BULLET")"
# Bullet's own unity files: one translation unit per library.
compile_lib Bullet "$BULLET/src" em++ -O2 -DNDEBUG -w -I"$BULLET/src" -- \
  btLinearMathAll.cpp btBulletCollisionAll.cpp btBulletDynamicsAll.cpp
mkdir -p "$INC/bullet"
(cd "$BULLET/src" && find . -name '*.h' -exec cp --parents {} "$INC/bullet/" \;)

web_log "building SQLite from $(basename "$SQLITE")"
# The amalgamation is made on the host (it needs tclsh), in a copy so the source stays clean.
AMALG="$OBJ/sqlite-host"
mkdir -p "$AMALG"
(cd "$AMALG" && "$SQLITE/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) || {
  echo "web: making the SQLite amalgamation failed; see $AMALG" >&2
  exit 1
}
compile_lib sqlite3 "$AMALG" emcc -O2 -w -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -- \
  sqlite3.c
cp "$AMALG/sqlite3.h" "$INC/"

web_log "building stb from $(basename "$STB")"
# Debian builds the stb implementations into one library and ImGui uses its rect packer and
# TrueType reader rather than the copies ImGui ships; the same here.
mkdir -p "$OBJ/stb-src"
cat >"$OBJ/stb-src/stb.c" <<'C'
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
C
compile_lib stb "$OBJ/stb-src" emcc -O2 -w -fwrapv -I"$STB" -- stb.c
mkdir -p "$INC/stb"
cp "$STB"/stb_image_write.h "$STB"/stb_rect_pack.h "$STB"/stb_truetype.h "$INC/stb/"

web_log "building Dear ImGui from $(basename "$IMGUI")"
# The core and the SDL2 + OpenGL ES 3 back ends, with Debian's choice of stb headers. WebGL 2
# has no base-vertex draws, so a draw list past 65,536 vertices needs 32-bit indices instead;
# the game is compiled with the same ImDrawIdx (scripts/web/CMakeLists.txt).
compile_lib imgui "$IMGUI" em++ -O2 -w -sUSE_SDL=0 -I"$IMGUI" -I"$INC/SDL2" -I"$INC" \
  -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION '-DIMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>' \
  -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION '-DIMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>' \
  -DIMGUI_IMPL_OPENGL_ES3 '-DImDrawIdx=unsigned int' -fwasm-exceptions -- \
  imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
  backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp
mkdir -p "$INC/imgui/backends"
cp "$IMGUI"/*.h "$INC/imgui/"
cp "$IMGUI"/backends/imgui_impl_sdl.h "$IMGUI"/backends/imgui_impl_opengl3.h \
  "$IMGUI"/backends/imgui_impl_opengl3_loader.h "$INC/imgui/backends/"

web_log "copying the header-only libraries"
# spdlog without its bundled fmt (Debian removed it): fmt's headers, used header-only.
cp -r "$SPDLOG/include/spdlog" "$INC/"
cp -r "$FMT/include/fmt" "$INC/"
cp -r "$GLM/glm" "$INC/"
cp -r "$JSON/single_include/nlohmann" "$INC/"
cp -r "$CLI11/include/CLI" "$INC/"

rm -rf "$OBJ"
touch "$WORK/.built"
rm -rf "$PREFIX"
mv "$WORK" "$PREFIX"
# Checkouts of older scripts may still use their builds: the three newest stay.
ls -1dt "$SKYDROP_WEB_CACHE"/libs/*/ | tail -n +4 | xargs -r rm -rf
echo "$PREFIX"
