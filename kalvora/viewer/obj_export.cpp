/*
 * Writes the posed bodies of the displayed list as OBJ files. exportObjCallback makes the export
 * folder, then for each entry poses the shared body model with updateBodyModel, rebuilds its
 * meshes and calls writeBodyMeshesObj. That function takes both meshes from the model and hands
 * each to writeMeshObj, which checks the mesh lists against each other and writes through
 * kv::replaceFile. Posing and rebuilding must come before the write, because the write reads
 * whatever meshes the model currently holds.
 */
#include "viewer/obj_export.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "model/body_model.h"
#include "model/part_mesh.h"
#include "platform/platform.h"
#include "sampler/app_globals.h"
#include "viewer/view_math.h"

namespace {

// Relative path, so the folder is made under the process's working directory.
const char* const kExportFolder = "expObj";

// A mesh whose lists disagree would give an OBJ file that names vertices it
// does not have.
bool meshIsConsistent(const PartMesh& mesh) {
  const std::size_t corners = mesh.vertices.size();
  // Each vertexToCorner entry picks a position and a normal, so it must index into both lists.
  for (int c : mesh.vertexToCorner)
    if (c < 0 || static_cast<std::size_t>(c) >= corners || static_cast<std::size_t>(c) >= mesh.normals.size())
      return false;
  // OBJ face indices count from 1 over the vertices written, one per vertexToCorner entry. With 4
  // entries, only 1 to 4 are accepted.
  const long long count = static_cast<long long>(mesh.vertexToCorner.size());
  for (int index : mesh.faceVertexIndices)
    if (index < 1 || index > count) return false;
  // Faces are written as triangles, so a trailing partial triangle is refused.
  return mesh.faceVertexIndices.size() % 3 == 0;
}

bool writeMeshObj(const std::string& path, const PartMesh& mesh, const std::array<double, 3>& colour,
                  const std::string& group) {
  if (!meshIsConsistent(mesh)) {
    std::cout << "Fail to write " << path << ": inconsistent body mesh" << std::endl;
    return false;
  }
  // A failed write never leaves a truncated file in place of the previous
  // export.
  const bool written = kv::replaceFile(path, [&](std::ostream& out) {
    // Output vertex k is vertices[vertexToCorner[k]], followed by the person's RGB colour, so
    // every vertex of one file has the same colour.
    for (int c : mesh.vertexToCorner) {
      const vec3& v = mesh.vertices[c];
      out << "v " << v.x << " " << v.y << " " << v.z << " " << colour[0] << " " << colour[1] << " "
          << colour[2] << " " << "\n";
    }
    // Normals follow the same order as the vertices, so normal k belongs to vertex k.
    for (int c : mesh.vertexToCorner) {
      const vec3& n = mesh.normals[c];
      out << "vn " << n.x << " " << n.y << " " << n.z << "\n";
    }
    out << "g " << group << "\n";
    // The size is a multiple of 3 after the check, so every index lands in some triangle.
    for (std::size_t i = 0; i + 2 < mesh.faceVertexIndices.size(); i += 3)
      out << "f " << static_cast<unsigned>(mesh.faceVertexIndices[i]) << " "
          << static_cast<unsigned>(mesh.faceVertexIndices[i + 1]) << " "
          << static_cast<unsigned>(mesh.faceVertexIndices[i + 2]) << "\n";
  });
  if (!written) {
    std::cout << "Fail to write " << path << std::endl;
    return false;
  }
  return true;
}

}  // namespace

bool writeBodyMeshesObj(std::string fileA, std::string fileB, const std::array<double, 3>& colourA,
                        const std::array<double, 3>& colourB, std::string groupA, std::string groupB) {
  // Both meshes are taken before either write, from the one posing done by the caller.
  const PartMesh meshA = getBodyMeshA();
  const PartMesh meshB = getBodyMeshB();
  // B is still attempted when A fails, so one failed file does not cost the other.
  bool okA = writeMeshObj(fileA, meshA, colourA, groupA);
  bool okB = writeMeshObj(fileB, meshB, colourB, groupB);
  return okA && okB;
}

void exportObjCallback(Fl_Widget*, void*) {
  std::error_code ec;
  std::filesystem::create_directories(kExportFolder, ec);
  if (ec) {
    std::cout << "Fail to make the folder " << kExportFolder << ": " << ec.message() << std::endl;
    return;
  }
  const std::filesystem::path folder(kExportFolder);
  for (std::size_t i = 0; i < displayedPairs.size(); ++i) {
    const SkeletonPairJoints& pair = displayedPairs[i];
    // Entry 3 gives expObj/f3a.obj and expObj/f3b.obj, with groups "f3a" and "f3b".
    const std::string stem = "f" + std::to_string(i);
    const std::string fileA = (folder / (stem + "a.obj")).string();
    const std::string fileB = (folder / (stem + "b.obj")).string();
    // A damaged pair (NaN, collapsed bones) must never reach the collision
    // world; a file of an earlier export under its name would show a body
    // it does not have, so that goes too.
    if (!isPoseablePair(pair.first, pair.second)) {
      std::cout << "Fail to export pose-pair " << i << ": it cannot be posed" << std::endl;
      // The error_code overload reports a missing old file through ec instead of throwing.
      std::filesystem::remove(fileA, ec);
      std::filesystem::remove(fileB, ec);
      continue;
    }
    // Each entry reposes the same model, so after the loop it holds the last poseable pair.
    updateBodyModel(pair.first, pair.second);
    rebuildBodyMeshes();
    writeBodyMeshesObj(fileA, fileB, colorA, colorB, stem + "a", stem + "b");
  }
}
