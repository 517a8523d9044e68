#include "mesh_writer.h"

#include "../core/text_out.h"
#include "col_geom.h"
#include "off_writer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <streambuf>

namespace quorvel {

namespace {

constexpr std::string_view known_extensions = "use .off, .obj, .stl or .glb";

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The extension of the name's last component, with its dot; empty for none.
std::string_view extension_of(std::string_view file_name) {
    const std::size_t slash = file_name.rfind('/');
    const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot < base || dot + 1 == file_name.size())
        return {};
    return file_name.substr(dot);
}

mesh_write_result open_failure(const std::string& file_name, int error_number) {
    return {"could not open output file '" + file_name + "'", error_number};
}

mesh_write_result write_failure(const std::string& file_name, int error_number) {
    return {"could not write output file '" + file_name + "'", error_number};
}

// Opens the file for writing in large blocks; null with errno kept on failure.
std::FILE* open_output(const std::string& file_name) {
    std::FILE* file = std::fopen(file_name.c_str(), "wb");
    if (file)
        std::setvbuf(file, nullptr, _IONBF, 0); // text_out writes in large blocks
    return file;
}

mesh_write_result finish(text_out& out, std::FILE* file, const std::string& file_name) {
    int error_number = 0;
    if (!finish_output(out, file, &error_number))
        return write_failure(file_name, error_number);
    return {};
}

// " a b c" at the precision ("%.*g").
void put_three(text_out& out, double a, double b, double c, int precision) {
    for (double x : {a, b, c}) {
        out.put(' ');
        out.put_g(x, precision);
    }
}

// The triangles of the faces' fans.
std::size_t triangle_count(const mesh_view& mesh, std::size_t first_face,
                           std::size_t end_face) {
    std::size_t count = 0;
    for (std::size_t k = first_face; k < end_face; k++)
        count += fan_triangle_count(mesh.polygons.face(k));
    return count;
}

void put_le32(char* at, std::uint32_t value) {
    for (int i = 0; i < 4; i++)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
}

void put_float(char*& at, double value) {
    put_le32(at, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
    at += 4;
}

// Whether every coordinate has a finite single-precision value.
bool fits_single_precision(const mesh_view& mesh) {
    constexpr double largest = std::numeric_limits<float>::max();
    for (const vector3& p : mesh.polygons.vertices)
        for (double x : {p.x, p.y, p.z})
            if (!(std::fabs(static_cast<double>(static_cast<float>(x))) <= largest))
                return false;
    return true;
}

mesh_write_result too_large(const std::string& file_name) {
    return {"coordinates too large for the single precision of '" + file_name + "'", 0};
}

// A stream buffer that hands everything to a text_out, so that tinygltf's
// output goes to the file in large blocks without a copy in memory.
class text_out_buffer : public std::streambuf {
  public:
    explicit text_out_buffer(text_out& out) : out_(out) {}

  protected:
    std::streamsize xsputn(const char* data, std::streamsize n) override {
        out_.put(std::string_view(data, static_cast<std::size_t>(n)));
        return n;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            out_.put(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

  private:
    text_out& out_;
};

// A colour component in [0, 1] as 5 bits.
std::uint16_t five_bits(double component) {
    const double clamped = std::clamp(component, 0.0, 1.0);
    return static_cast<std::uint16_t>(std::lround(clamped * 31.0));
}

} // namespace

mesh_format_result mesh_format_of(std::string_view file_name) {
    if (file_name.empty())
        return {mesh_format::off, "the mesh file name is empty"};
    const std::string_view ext = extension_of(file_name);
    if (ext.empty())
        return {mesh_format::off, "mesh file name '" + std::string(file_name) +
                                      "' has no extension (" + std::string(known_extensions) + ")"};
    const std::string name = lower(ext);
    if (name == ".off") return {mesh_format::off, ""};
    if (name == ".obj") return {mesh_format::obj, ""};
    if (name == ".stl") return {mesh_format::stl, ""};
    if (name == ".glb") return {mesh_format::glb, ""};
    return {mesh_format::off, "unknown mesh file extension '" + std::string(ext) + "' (" +
                                  std::string(known_extensions) + ")"};
}

std::vector<std::string> mesh_file_names(const std::string& file_name) {
    const mesh_format_result format = mesh_format_of(file_name);
    if (!format.ok())
        return {};
    if (format.format != mesh_format::obj)
        return {file_name};
    return {file_name, file_name.substr(0, file_name.size() - 4) + ".mtl"};
}

mesh_write_result write_mesh_file(const std::string& file_name, const mesh_view& mesh) {
    const mesh_format_result format = mesh_format_of(file_name);
    if (!format.ok())
        return {format.error, 0};
    switch (format.format) {
    case mesh_format::off:
        return write_mesh_off(file_name, mesh);
    case mesh_format::obj:
        return write_mesh_obj(file_name, mesh_file_names(file_name)[1], mesh);
    case mesh_format::stl:
        return write_mesh_stl(file_name, mesh);
    case mesh_format::glb:
        return write_mesh_glb(file_name, mesh);
    }
    return {"unknown mesh format", 0};
}

mesh_write_result write_mesh_off(const std::string& file_name, const mesh_view& mesh) {
    std::FILE* file = open_output(file_name);
    if (!file)
        return open_failure(file_name, errno);
    // Through the library's OFF writer, piece by piece: the text of a coloured
    // geometry without holding one.
    text_out out(file);
    put_off_counts(out, mesh.polygons.vertices.size(), mesh.polygons.face_count(), 0);
    for (const vector3& p : mesh.polygons.vertices)
        put_off_vertex(out, p, 17);
    for (std::size_t s = 0; s < mesh.shells.size(); s++) {
        const rgb_colour& c = mesh.material_of(s).colour;
        const col_val colour(c.r, c.g, c.b);
        for (std::size_t k = mesh.shells[s].first_face; k < mesh.face_end(s); k++)
            put_off_face(out, mesh.polygons.face(k), 0, &colour);
    }
    return finish(out, file, file_name);
}

mesh_write_result write_mesh_obj(const std::string& file_name, const std::string& mtl_file_name,
                                 const mesh_view& mesh) {
    // Both files are opened before either is written.
    std::FILE* file = open_output(file_name);
    if (!file)
        return open_failure(file_name, errno);
    std::FILE* mtl = open_output(mtl_file_name);
    if (!mtl) {
        const int error_number = errno;
        std::fclose(file);
        return open_failure(mtl_file_name, error_number);
    }

    {
        text_out out(mtl);
        out.put("# quorvel: the section solids' materials\n");
        for (const mesh_material& m : mesh.materials) {
            out.put("\nnewmtl ");
            out.put(m.name);
            out.put("\nKa 0 0 0\nKd");
            put_three(out, m.colour.r, m.colour.g, m.colour.b, 6);
            out.put("\nKs 0 0 0\nd 1\nillum 1\n");
        }
        const mesh_write_result result = finish(out, mtl, mtl_file_name);
        if (!result.ok()) {
            std::fclose(file);
            return result;
        }
    }

    text_out out(file);
    out.put("# quorvel: the section solids, one object per cut cell\nmtllib ");
    const std::size_t slash = mtl_file_name.rfind('/');
    out.put(slash == std::string::npos ? std::string_view(mtl_file_name)
                                       : std::string_view(mtl_file_name).substr(slash + 1));
    out.put('\n');
    for (std::size_t s = 0; s < mesh.shells.size(); s++) {
        const mesh_shell& shell = mesh.shells[s];
        out.put("o shell");
        out.put_int(static_cast<long long>(s + 1));
        out.put("\nusemtl ");
        out.put(mesh.material_of(s).name);
        out.put('\n');
        for (std::size_t v = shell.first_vertex; v < mesh.vertex_end(s); v++) {
            const vector3& p = mesh.polygons.vertices[v];
            out.put('v');
            put_three(out, p.x, p.y, p.z, 17);
            out.put('\n');
        }
        for (std::size_t k = shell.first_face; k < mesh.face_end(s); k++) {
            out.put('f');
            for (int index : mesh.polygons.face(k)) {
                out.put(' ');
                out.put_int(static_cast<long long>(index) + 1);
            }
            out.put('\n');
        }
    }
    return finish(out, file, file_name);
}

mesh_write_result write_mesh_stl(const std::string& file_name, const mesh_view& mesh) {
    if (!fits_single_precision(mesh))
        return too_large(file_name);
    const std::size_t triangles = triangle_count(mesh, 0, mesh.polygons.face_count());
    if (triangles > UINT32_MAX)
        return {"too many triangles for the STL file '" + file_name + "'", 0};
    std::FILE* file = open_output(file_name);
    if (!file)
        return open_failure(file_name, errno);
    text_out out(file);

    // The header must not begin with "solid", which marks a text STL file.
    char header[84];
    std::memset(header, ' ', 80);
    std::string_view title = "quorvel section solids, binary STL";
    if (!mesh.title.empty() && mesh.title.compare(0, 5, "solid") != 0)
        title = std::string_view(mesh.title).substr(0, 80);
    std::memcpy(header, title.data(), title.size());
    put_le32(header + 80, static_cast<std::uint32_t>(triangles));
    out.put(std::string_view(header, sizeof header));

    char record[50];
    for (std::size_t s = 0; s < mesh.shells.size(); s++) {
        const rgb_colour& c = mesh.material_of(s).colour;
        const std::uint16_t colour = static_cast<std::uint16_t>(
            0x8000u | (five_bits(c.r) << 10) | (five_bits(c.g) << 5) | five_bits(c.b));
        for (std::size_t k = mesh.shells[s].first_face; k < mesh.face_end(s); k++) {
            const std::span<const int> face = mesh.polygons.face(k);
            const vector3 n = newell_normal(mesh.polygons.vertices, face);
            const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            const vector3 unit = len > 0.0 ? vector3{n.x / len, n.y / len, n.z / len}
                                           : vector3{0.0, 0.0, 0.0};
            for_each_fan_triangle(face, [&](int a, int b, int c) {
                char* at = record;
                for (double x : {unit.x, unit.y, unit.z})
                    put_float(at, x);
                for (int index : {a, b, c}) {
                    const vector3& p = mesh.polygons.vertices[index];
                    for (double x : {p.x, p.y, p.z})
                        put_float(at, x);
                }
                at[0] = static_cast<char>(colour & 0xFFu);
                at[1] = static_cast<char>(colour >> 8);
                out.put(std::string_view(record, sizeof record));
            });
        }
    }
    return finish(out, file, file_name);
}

mesh_write_result write_mesh_glb(const std::string& file_name, const mesh_view& mesh) {
    if (!fits_single_precision(mesh))
        return too_large(file_name);
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "quorvel";

    // One primitive per material: its shells' vertices as float positions,
    // then their fans as 32-bit indices counted within the primitive.
    tinygltf::Buffer& buffer = model.buffers.emplace_back();
    tinygltf::Mesh section;
    section.name = "section";
    std::vector<float> positions;
    std::vector<std::uint32_t> indices;
    for (std::size_t m = 0; m < mesh.materials.size(); m++) {
        positions.clear();
        indices.clear();
        float low[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::max()};
        float high[3] = {-low[0], -low[1], -low[2]};
        for (std::size_t s = 0; s < mesh.shells.size(); s++) {
            const mesh_shell& shell = mesh.shells[s];
            if (shell.material != static_cast<int>(m))
                continue;
            const std::uint32_t base = static_cast<std::uint32_t>(positions.size() / 3);
            for (std::size_t v = shell.first_vertex; v < mesh.vertex_end(s); v++) {
                const vector3& p = mesh.polygons.vertices[v];
                const float xyz[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                                      static_cast<float>(p.z)};
                for (int i = 0; i < 3; i++) {
                    positions.push_back(xyz[i]);
                    low[i] = std::min(low[i], xyz[i]);
                    high[i] = std::max(high[i], xyz[i]);
                }
            }
            for (std::size_t k = shell.first_face; k < mesh.face_end(s); k++) {
                const std::span<const int> face = mesh.polygons.face(k);
                const auto local = [&](int index) {
                    return base + static_cast<std::uint32_t>(index - shell.first_vertex);
                };
                for_each_fan_triangle(face, [&](int a, int b, int c) {
                    for (int index : {a, b, c})
                        indices.push_back(local(index));
                });
            }
        }
        if (indices.empty())
            continue;

        // Both views start on a multiple of 4, as their components need.
        const auto add_view = [&](const void* data, std::size_t bytes, int target) {
            tinygltf::BufferView& view = model.bufferViews.emplace_back();
            view.buffer = 0;
            view.byteOffset = buffer.data.size();
            view.byteLength = bytes;
            view.target = target;
            const auto* first = static_cast<const unsigned char*>(data);
            buffer.data.insert(buffer.data.end(), first, first + bytes);
            return static_cast<int>(model.bufferViews.size() - 1);
        };
        tinygltf::Accessor& position = model.accessors.emplace_back();
        position.bufferView = add_view(positions.data(), positions.size() * sizeof(float),
                                       TINYGLTF_TARGET_ARRAY_BUFFER);
        position.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        position.type = TINYGLTF_TYPE_VEC3;
        position.count = positions.size() / 3;
        position.minValues = {low[0], low[1], low[2]};
        position.maxValues = {high[0], high[1], high[2]};
        const int position_accessor = static_cast<int>(model.accessors.size() - 1);

        tinygltf::Accessor& index = model.accessors.emplace_back();
        index.bufferView = add_view(indices.data(), indices.size() * sizeof(std::uint32_t),
                                    TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        index.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        index.type = TINYGLTF_TYPE_SCALAR;
        index.count = indices.size();

        tinygltf::Primitive& primitive = section.primitives.emplace_back();
        primitive.attributes["POSITION"] = position_accessor;
        primitive.indices = static_cast<int>(model.accessors.size() - 1);
        // Only the materials that a primitive uses: the file holds nothing unused.
        const mesh_material& used = mesh.materials[m];
        tinygltf::Material& material = model.materials.emplace_back();
        material.name = used.name;
        material.pbrMetallicRoughness.baseColorFactor = {used.colour.r, used.colour.g,
                                                         used.colour.b, 1.0};
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = 0.7;
        primitive.material = static_cast<int>(model.materials.size() - 1);
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
    }

    tinygltf::Scene& scene = model.scenes.emplace_back();
    scene.name = "section";
    if (!section.primitives.empty()) {
        model.meshes.push_back(std::move(section));
        tinygltf::Node& node = model.nodes.emplace_back();
        node.name = "section";
        node.mesh = 0;
        scene.nodes.push_back(0);
    }
    if (buffer.data.empty())
        model.buffers.clear();
    model.defaultScene = 0;

    std::FILE* file = open_output(file_name);
    if (!file)
        return open_failure(file_name, errno);
    text_out out(file);
    text_out_buffer stream_buffer(out);
    std::ostream glb(&stream_buffer);
    tinygltf::TinyGLTF writer;
    // False only when the stream failed, which text_out reports below.
    writer.WriteGltfSceneToStream(&model, glb, false, true);
    return finish(out, file, file_name);
}

} // namespace quorvel
