// Procedural meshes: the primitive shapes every model of the game is built from. All are centred on
// the origin unless noted, unit-sized, with normals, UVs and clockwise winding seen from outside.
#pragma once

#include <cstdint>

#include "platform/heightfield.h"
#include "platform/mesh.h"

namespace sf::content {

/// Axis-aligned box of the given size, flat-shaded, UVs 0..1 per face.
MeshData makeBox(Vec3 size = {1, 1, 1});
/// UV sphere; `faceted` splits every triangle for the flat low-poly look.
MeshData makeSphere(float radius = 0.5f, int segments = 16, int rings = 10, bool faceted = false);
/// Upper half of a sphere, base on y = 0 (domes, canopies).
MeshData makeHemisphere(float radius = 0.5f, int segments = 16, int rings = 6);
/// Cylinder along y from -height/2 to +height/2 with caps; smooth sides.
MeshData makeCylinder(float radius = 0.5f, float height = 1, int segments = 16);
/// Tapered cylinder (frustum) along y; bottom radius r0, top radius r1 (0 gives a cone).
MeshData makeFrustum(float r0, float r1, float height, int segments, bool faceted = false);
/// Cone along y, base at -height/2, apex at +height/2.
MeshData makeCone(float radius = 0.5f, float height = 1, int segments = 16);
/// Capsule along y of total height `height` (>= 2 * radius).
MeshData makeCapsule(float radius = 0.5f, float height = 2, int segments = 16, int rings = 8);
/// Flat plane in x/z facing +y, `size` across, split into divisions x divisions quads.
MeshData makePlane(float size = 1, int divisions = 1);
/// Triangular prism: a box whose top edge runs along z at x = 0 (roofs, wedges, ramps).
MeshData makeWedge(Vec3 size = {1, 1, 1});
/// A boat hull: flat deck at y = 0, pointed bow toward +z, keel below; `size` is the bounding box.
MeshData makeHull(Vec3 size = {1, 0.5f, 2});
/// A palm frond: a tapered, drooping blade from the origin along +z, two-sided.
MeshData makeFrond(float length = 3, float width = 0.8f, int segments = 6);
/// A lumpy faceted rock about `radius` across, shaped by `seed`.
MeshData makeRock(float radius = 0.5f, uint32_t seed = 1);
/// A grid of columns x rows vertices over x/z (x = i * cell, z = j * cell), heights from `hf` when given.
MeshData makeGrid(int columns, int rows, float cell, const Heightfield* hf = nullptr);

/// Recomputes smooth vertex normals from the triangles (area weighted).
void computeNormals(MeshData& m);
/// Radius of the bounding sphere about the origin.
float boundingRadius(const MeshData& m);

/// Registers every built-in mesh under its name ("box", "sphere", "cylinder", "cone", "capsule",
/// "plane", "quad", "wedge", "hull", "frond", "rock", "rock2", "rock3", "hemisphere", ...), and
/// for the rounder ones a coarser "<name>@lod" that the renderer uses when they are small on screen.
void registerMeshes();

}  // namespace sf::content
