# Writes OUTPUT, a C++ source that defines the text of INPUT as tarvek::exporter::assets::NAME.
# Run when the program is built, so that the map page carries every file it needs. With
# IN_SCRIPT set the text goes into a <script> or <style> element of the page, which it must not
# end early; a source map comment is dropped, as the page never loads one.
file(READ "${INPUT}" content)
if(IN_SCRIPT)
  string(REGEX REPLACE "//# sourceMappingURL=[^\n]*" "" content "${content}")
  string(TOLOWER "${content}" lowered)
  foreach(ending "</script" "</style" "<!--")
    string(FIND "${lowered}" "${ending}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${INPUT} holds \"${ending}\" and cannot stand inside the page")
    endif()
  endforeach()
endif()
string(FIND "${content}" ")tarvek_embed\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string delimiter")
endif()
file(WRITE "${OUTPUT}" "// Made from ${INPUT} when the program is built.
#include \"embedded_assets.h\"

namespace tarvek::exporter::assets {
const std::string_view ${NAME} = R\"tarvek_embed(${content})tarvek_embed\";
}  // namespace tarvek::exporter::assets
")
