// The GPU records as WGSL lays them out: a shader reads every field of each
// record by name and writes it out in declaration order; what comes back must
// be the record's floats in memory order. Records bound as storage are read
// as arrays of two, which checks their stride as well.
//
// Where the program's shaders declare a record, that declaration is the one
// tested; the others use the declaration the shaders will carry.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "render/gpu/objects.h"
#include "render/gpu/readback.h"
#include "render/gpu/shader.h"
#include "render/gpu_records.h"
#include "render/gpu_test_support.h"
#include "render/renderer.h"
#include "render/shader_sources.h"

namespace orvessa::render {
namespace {

using namespace gpu;

// One member of a record, made of whole vec4<f32> columns. WGSL aligns both a vec4<f32> and a
// mat4x4<f32> to 16 bytes, so members of these kinds follow each other without padding, and each
// column fills one element of the reader's output.
struct Field {
  std::string name;
  int columns = 1;  // 4 for a mat4x4<f32>, else a vec4<f32>
};

struct RecordCase {
  std::string name;
  // The CPU sizeof. It has to equal 16 bytes times the sum of the fields' columns: Globals has 4 +
  // 4 + 5 = 13 columns, hence 208 bytes or 52 floats. A field missing from the list leaves the end
  // of the output unwritten and fails the comparison.
  size_t size;
  bool storage;  // bound as a read-only storage array, else as a uniform
  // In declaration order, since reader_wgsl numbers its output slots in this order. The names must
  // be those of the shader's struct where a shader declares one, or the generated module does not
  // compile.
  std::vector<Field> fields;
};

std::string vec4_members(const std::vector<Field>& fields) {
  std::string text;
  for (const Field& f : fields) {
    text += fmt::format("  {}: {},\n", f.name, f.columns == 4 ? "mat4x4<f32>" : "vec4<f32>");
  }
  return text;
}

// The program's own declaration of `name` when one of its shaders has it.
std::string declaration(const RecordCase& c) {
  // The space and brace after the name keep it from matching a longer name that starts the same
  // way.
  const std::string head = "struct " + c.name + " {";
  for (const ShaderSource& s : shader_sources()) {
    const size_t at = s.text.find(head);
    if (at == std::string_view::npos) continue;
    // The first closing brace ends the struct, so the text taken is complete only while no brace
    // stands inside it, not even in a comment.
    const size_t end = s.text.find('}', at);
    if (end != std::string_view::npos) return std::string(s.text.substr(at, end + 1 - at)) + "\n";
  }
  return head + "\n" + vec4_members(c.fields) + "};\n";
}

// Builds a module whose fragment shader copies the bound record(s) column by column into `out`.
// The bindings 0 and 1 have to agree with the layout and bind group made in the test. Vertices 0,
// 1 and 2 land on (-1, -1), (3, -1) and (-1, 3), one triangle that covers the whole target.
std::string reader_wgsl(const RecordCase& c) {
  std::string text = declaration(c);
  text += c.storage ? fmt::format("@group(0) @binding(0) var<storage, read> recs: array<{}>;\n", c.name)
                    : fmt::format("@group(0) @binding(0) var<uniform> rec: {};\n", c.name);
  text +=
      "@group(0) @binding(1) var<storage, read_write> out: array<vec4<f32>>;\n"
      "@vertex fn vs_main(@builtin(vertex_index) vi: u32) -> @builtin(position) vec4<f32> {\n"
      "  return vec4<f32>(f32((vi << 1u) & 2u) * 2.0 - 1.0, f32(vi & 2u) * 2.0 - 1.0, 0.0, 1.0);\n"
      "}\n"
      "@fragment fn fs_main() -> @location(0) vec4<f32> {\n";
  // Runs on across the records instead of starting again: with the four fields of Inst,
  // recs[1].pos_r goes to out[4]. A wrong array stride therefore shows in the second half of the
  // output.
  int slot = 0;
  for (int record = 0; record < (c.storage ? 2 : 1); ++record) {
    const std::string base = c.storage ? fmt::format("recs[{}]", record) : "rec";
    for (const Field& f : c.fields) {
      for (int col = 0; col < f.columns; ++col) {
        // Only the chosen branch is evaluated, so slot advances once per column.
        text += f.columns == 4 ? fmt::format("  out[{}] = {}.{}[{}];\n", slot++, base, f.name, col)
                               : fmt::format("  out[{}] = {}.{};\n", slot++, base, f.name);
      }
    }
  }
  text += "  return vec4<f32>(0.0);\n}\n";
  return text;
}

std::vector<RecordCase> record_cases() {
  auto v = [](std::initializer_list<const char*> names) {
    std::vector<Field> fields;
    for (const char* n : names) fields.push_back({n, 1});
    return fields;
  };
  // The two matrices need four columns each, which the helper above cannot give, so this list is
  // put together by hand.
  std::vector<Field> globals = {{"view_proj", 4}, {"inv_view_proj", 4}};
  for (const Field& f : v({"cam_stars", "screen", "params", "params2", "star_cover"})) globals.push_back(f);
  return {
      {"Globals", sizeof(Globals), false, globals},
      {"DsoU", sizeof(DsoU), false, v({"cam", "params"})},
      {"Face", sizeof(Face), false, v({"right", "up", "fwd", "cam", "params"})},
      {"Post", sizeof(Post), false, v({"texel", "params"})},
      {"Hud", sizeof(Hud), false, v({"screen", "atlas"})},
      {"Body", sizeof(Body), true,
       v({"center", "info", "rot0", "rot1", "rot2", "cam", "light", "light_col", "col0", "col1", "col2", "atmo0",
          "atmo1", "atmo2", "ring", "ring_col", "extra", "cloud_col", "occ0", "occ1"})},
      {"StarIn", sizeof(StarIn), true, v({"pos_lum", "color"})},
      {"LIn", sizeof(LIn), true, v({"pos", "color"})},
      {"GIn", sizeof(GIn), true, v({"rect", "glyph", "color"})},
      {"Inst", sizeof(Inst), true, v({"pos_r", "u1_kind", "u2_ratio", "params"})},
  };
}

TEST(GpuRecords, ShadersReadEveryFieldWhereTheCpuWroteIt) {
  ORV_NEED(test::load_gpu_library(), "The GPU library");
  // One pixel is enough, because the results leave through the storage buffer and not through the
  // image.
  Result<Renderer> made = Renderer::create_offscreen({1, 1, WGPUTextureFormat::RGBA8Unorm});
  ORV_NEED(made, "A GPU renderer");
  Renderer& r = *made;
  const Procs& p = procs();
  test::LogCapture log;

  for (const RecordCase& c : record_cases()) {
    SCOPED_TRACE(c.name);
    // The record(s) as the CPU writes them: float i holds i + 1.5.
    const size_t records = c.storage ? 2 : 1;
    // A record of two vec4s bound as storage gives 8 * 2 = 16 floats, 1.5 to 16.5. The values are
    // all different, exact in a float and never 0, so a swapped field or a slot left at a new
    // buffer's zero cannot pass.
    std::vector<float> floats(c.size / 4 * records);
    std::iota(floats.begin(), floats.end(), 1.5f);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(floats.data()), floats.size() * 4);
    const Buffer input = create_buffer_with_contents(
        r.device, "record", c.storage ? WGPUBufferUsage_Storage : WGPUBufferUsage_Uniform, bytes);
    const Buffer output = create_buffer(r.device, "fields", bytes.size(), WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc);
    // WebGPU lets a MapRead buffer have no other usage than CopyDst, so the shader's output has to
    // be copied here before the CPU can map it.
    const Buffer readback =
        create_buffer(r.device, "fields readback", bytes.size(), WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);

    const std::string wgsl = reader_wgsl(c);
    Result<Shader> shader = create_shader_module(r.instance, r.device, c.name, wgsl);
    ASSERT_TRUE(shader.ok()) << shader.error();
    // Any message counts as a failure, a warning too, but only errors keep this record from being
    // drawn; the loop then goes on with the next one.
    for (const ShaderMessage& m : shader->messages) ADD_FAILURE() << describe(m, c.name) << "\n" << wgsl;
    if (shader->has_errors()) continue;

    // Visible to the fragment stage alone, as vs_main uses neither buffer.
    const BindGroupLayout layout = create_bind_group_layout(
        r.device, "fields bgl",
        {{0, c.storage ? BindingKind::ReadOnlyStorage : BindingKind::Uniform, WGPUShaderStage_Fragment},
         {1, BindingKind::Storage, WGPUShaderStage_Fragment}});
    const PipelineLayout pipeline_layout = create_pipeline_layout(r.device, "fields layout", layout);
    PipelineRow row = pipeline_row(PipelineId::Sky);
    // A pipeline's colour format must equal that of the view it draws to, here the RGBA8Unorm
    // target the renderer was created with. `row` is a local copy, so the table's own entry stays
    // as it is.
    row.format = WGPUTextureFormat::RGBA8Unorm;
    const RenderPipeline pipeline = create_render_pipeline(r.device, pipeline_layout, shader->module, row, row.format);
    const BindGroup group = create_bind_group(r.device, "fields bg", layout, {bind_buffer(0, input), bind_buffer(1, output)});

    const CommandEncoder encoder(p.device_create_command_encoder(r.device.get(), nullptr));
    const TextureView view = create_view(r.output.offscreen_texture());
    const WGPUColor clear{0, 0, 0, 1};
    {
      const RenderPassEncoder pass = begin_pass(encoder, "fields", view.get(), &clear);
      p.render_pass_encoder_set_pipeline(pass.get(), pipeline.get());
      p.render_pass_encoder_set_bind_group(pass.get(), 0, group.get(), 0, nullptr);
      p.render_pass_encoder_draw(pass.get(), 3, 1, 0, 0);
      // The pass has to be ended before the encoder can record the copy below or be finished.
      p.render_pass_encoder_end(pass.get());
    }
    p.command_encoder_copy_buffer_to_buffer(encoder.get(), output.get(), 0, readback.get(), 0, bytes.size());
    const CommandBuffer commands(p.command_encoder_finish(encoder.get(), nullptr));
    // queue_submit takes the address of an array of raw handles; `commands` keeps the ownership.
    const WGPUCommandBuffer raw = commands.get();
    p.queue_submit(r.queue.get(), 1, &raw);

    std::vector<float> seen(floats.size());
    Status read = read_mapped_buffer(r.instance, readback, bytes.size(),
                                     [&](const uint8_t* data) { std::memcpy(seen.data(), data, bytes.size()); });
    ASSERT_TRUE(read.ok()) << read.error();
    // Exact equality is right here, since the shader only moves the floats and does no arithmetic
    // on them.
    EXPECT_EQ(seen, floats);
  }
  // The capture began after the renderer was made, so this covers the loop alone. front() is
  // reached only when the check fails, that is, when the list has an entry.
  EXPECT_TRUE(log.starting_with("orvessa::render GPU").empty()) << log.starting_with("orvessa::render GPU").front();
}

}  // namespace
}  // namespace orvessa::render
