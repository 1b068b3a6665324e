# The browser playground (docs/playground.md): the assembler and linker libraries built
# for WebAssembly by Emscripten in a nested build (web/wasm), the page bundled by
# esbuild from web/, all written to ${CMAKE_BINARY_DIR}/web. Included by the top-level
# CMakeLists.txt when ZARN_PLAYGROUND is ON.
include(ExternalProject)

find_program(ZARN_EMCMAKE emcmake)
find_program(ZARN_NODE node)
find_program(ZARN_NPM npm)
foreach(tool ZARN_EMCMAKE ZARN_NODE ZARN_NPM)
  if(NOT ${tool})
    message(FATAL_ERROR "ZARN_PLAYGROUND needs Emscripten (emcmake), Node.js and npm: "
                        "on Debian apt-get install emscripten nodejs npm")
  endif()
endforeach()

# Debian's Emscripten runs its optimiser with the system's Node modules (acorn).
set(ZARN_NODE_PATH "$ENV{NODE_PATH}")
if(NOT ZARN_NODE_PATH AND EXISTS /usr/share/nodejs)
  set(ZARN_NODE_PATH /usr/share/nodejs)
endif()

set(ZARN_WASM_DIR ${CMAKE_BINARY_DIR}/wasm)
# Optimised for size (-Os): about a quarter less to transfer than -O3, and a build of
# 20,000 lines still takes about 30 ms (bench/playground/run.mjs).
# The header-only libraries of the core, seen by the WebAssembly build through a folder
# of their own (the system's include folder would bring the host's C library along).
get_target_property(ZARN_JSON_INCLUDES nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
find_path(ZARN_JSON_INCLUDE nlohmann/json.hpp PATHS ${ZARN_JSON_INCLUDES} NO_DEFAULT_PATH)
if(NOT ZARN_JSON_INCLUDE)
  find_path(ZARN_JSON_INCLUDE nlohmann/json.hpp)
endif()
# The WebAssembly build compiles exactly the sources of zarncore.
get_target_property(ZARN_CORE_SOURCES zarncore SOURCES)
set(ZARN_CORE_SOURCES_FILE ${CMAKE_BINARY_DIR}/wasm-sources.cmake)
set(ZARN_CORE_SOURCES_TEXT "set(ZARN_CORE_SOURCES\n")
foreach(source ${ZARN_CORE_SOURCES})
  string(APPEND ZARN_CORE_SOURCES_TEXT "  \"${source}\"\n")
endforeach()
string(APPEND ZARN_CORE_SOURCES_TEXT ")\n")
# Written only when the list changes, so the nested build is not configured anew each time.
file(CONFIGURE OUTPUT ${ZARN_CORE_SOURCES_FILE} CONTENT "${ZARN_CORE_SOURCES_TEXT}" @ONLY)
set(ZARN_WASM_INCLUDE ${CMAKE_BINARY_DIR}/wasm-include)
file(MAKE_DIRECTORY ${ZARN_WASM_INCLUDE})
file(CREATE_LINK ${ZARN_JSON_INCLUDE}/nlohmann ${ZARN_WASM_INCLUDE}/nlohmann SYMBOLIC)
# Under make the nested build joins the outer one's job slots.
if(CMAKE_GENERATOR MATCHES "Make")
  set(ZARN_WASM_BUILD $(MAKE))
else()
  set(ZARN_WASM_BUILD ${CMAKE_COMMAND} --build ${ZARN_WASM_DIR} --parallel)
endif()
ExternalProject_Add(zarnwasm
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/web/wasm
  BINARY_DIR ${ZARN_WASM_DIR}
  CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${ZARN_NODE_PATH}
                    ${ZARN_EMCMAKE} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/web/wasm -B ${ZARN_WASM_DIR}
                    -DCMAKE_BUILD_TYPE=MinSizeRel -DZARN_VERSION=${PROJECT_VERSION}
                    -DZARN_WASM_INCLUDE=${ZARN_WASM_INCLUDE} -DZARN_CORE_SOURCES_FILE=${ZARN_CORE_SOURCES_FILE}
  BUILD_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=${ZARN_NODE_PATH} ${ZARN_WASM_BUILD}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${ZARN_WASM_DIR}/zarn.js)

# The npm packages of package-lock.json, in web/node_modules.
set(ZARN_NPM_STAMP ${CMAKE_BINARY_DIR}/web-npm-ci.stamp)
add_custom_command(OUTPUT ${ZARN_NPM_STAMP}
  COMMAND ${ZARN_NPM} ci --no-audit --no-fund
  COMMAND ${CMAKE_COMMAND} -E touch ${ZARN_NPM_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/web
  DEPENDS ${CMAKE_SOURCE_DIR}/web/package.json ${CMAKE_SOURCE_DIR}/web/package-lock.json
  COMMENT "npm ci in web/")

set(ZARN_HIGHLIGHT_JS ${CMAKE_BINARY_DIR}/zarnasm-highlight.js)
add_custom_command(OUTPUT ${ZARN_HIGHLIGHT_JS}
  COMMAND sh -c "\"$0\" codemirror > \"$1\"" $<TARGET_FILE:gen_highlighting> ${ZARN_HIGHLIGHT_JS}
  DEPENDS gen_highlighting
  VERBATIM
  COMMENT "The playground's highlighting from the assembler's tables")

# The version the page shows: the project's, and the commit it was configured from.
set(ZARN_PLAYGROUND_VERSION "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE ZARN_COMMIT
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(ZARN_COMMIT)
    string(STRIP "${ZARN_PLAYGROUND_VERSION} (${ZARN_COMMIT})" ZARN_PLAYGROUND_VERSION)
  endif()
endif()

file(GLOB ZARN_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/src/*.js)
file(GLOB_RECURSE ZARN_EXAMPLE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*)
set(ZARN_WEB_DIR ${CMAKE_BINARY_DIR}/web)
add_custom_command(OUTPUT ${ZARN_WEB_DIR}/index.html ${ZARN_WEB_DIR}/main.js ${ZARN_WEB_DIR}/worker.js
                          ${ZARN_WEB_DIR}/zarn.js
  COMMAND ${ZARN_NODE} ${CMAKE_SOURCE_DIR}/web/build.mjs --out ${ZARN_WEB_DIR}
          --wasm ${ZARN_WASM_DIR}/zarn.js --highlight ${ZARN_HIGHLIGHT_JS}
          --examples ${CMAKE_SOURCE_DIR}/examples --version "${ZARN_PLAYGROUND_VERSION}"
  DEPENDS ${ZARN_NPM_STAMP} ${ZARN_HIGHLIGHT_JS} zarnwasm ${ZARN_WASM_DIR}/zarn.js ${ZARN_WEB_SOURCES}
          ${ZARN_EXAMPLE_FILES} ${CMAKE_SOURCE_DIR}/web/build.mjs ${CMAKE_SOURCE_DIR}/web/examples.json
          ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/style.css
  VERBATIM
  COMMENT "The playground's static folder in ${ZARN_WEB_DIR}")
add_custom_target(playground ALL DEPENDS ${ZARN_WEB_DIR}/index.html)

if(ZARN_TESTS)
  # The WebAssembly build gives every output of the native programs byte for byte.
  add_test(NAME playground_wasm
           COMMAND ${ZARN_NODE} --test ${CMAKE_SOURCE_DIR}/tests/playground/wasm.test.mjs)
  # The page in headless Chromium: markers, outputs, downloads, share links.
  add_test(NAME playground_browser
           COMMAND ${ZARN_NODE} --test ${CMAKE_SOURCE_DIR}/tests/playground/browser.test.mjs)
  # The generated highlighting tokenizes lines as the tables say.
  add_test(NAME playground_highlight
           COMMAND ${ZARN_NODE} --test ${CMAKE_SOURCE_DIR}/tests/playground/highlight.test.mjs)
  set(ZARN_PLAYGROUND_TEST_ENV
      ZARN_REPO=${CMAKE_SOURCE_DIR} ZARN_WEB_DIR=${ZARN_WEB_DIR} ZARN_HIGHLIGHT_JS=${ZARN_HIGHLIGHT_JS}
      ZARNASM=$<TARGET_FILE:zarnasm> ZARNLINK=$<TARGET_FILE:zarnlink>)
  set_tests_properties(playground_wasm playground_browser playground_highlight PROPERTIES
                       ENVIRONMENT "${ZARN_PLAYGROUND_TEST_ENV}" SKIP_RETURN_CODE 77 LABELS playground)
endif()
