# Writes every shaders/*.wgsl file into one C++ source as a table of (name, text).
file(GLOB files ${SHADER_DIR}/*.wgsl)
list(SORT files)
set(body "// Generated from shaders/*.wgsl; do not edit.\n#include \"render/shader_sources.h\"\n\nnamespace orvessa::render {\n\nconst std::vector<ShaderSource>& shader_sources() {\n  static const std::vector<ShaderSource> sources = {\n")
foreach(f ${files})
  get_filename_component(name ${f} NAME_WE)
  file(READ ${f} text)
  # Raw string literals cannot hold their own delimiter; the sources never contain it.
  string(APPEND body "    {\"${name}\", R\"orv_wgsl(${text})orv_wgsl\"},\n")
endforeach()
string(APPEND body "  };\n  return sources;\n}\n\n}  // namespace orvessa::render\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
