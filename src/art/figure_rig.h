// How a figure is put together: for each kind and variant, its part objects (the seven body
// parts, which are also the ragdoll bones, plus the variant's gear), the joint of each part in
// its parent's frame, and the mesh it shows. Pure data, so templates, the sandbox and tests build
// the same hierarchy that the animator later turns part by part.
//
// Mesh naming: "<Look>/<Part>" with Part one of Pelvis, Torso, Head, Arm, Leg (both arms share
// Arm, both legs Leg) and Look one of
//   Figure, Figure1 .. Figure5   the ally, plain and the five gate variants (bulkier each step)
//   Enemy                        the platform's enemies: angular horned head, hunched torso
//   Boss, Boss/Chibi             the player's boss unit and the chibi boss
// plus gear meshes "<Look>/<Gear>" (Figure1/Helmet, Figure2/Pads, Figure3/Spikes,
// Figure3/Mohawk, Figure4/Gauntlet, Figure4/Visor, Figure5/Crown, Figure5/Cape, Enemy/Horns,
// Boss/Helmet, Boss/Pads, Boss/Cape, Boss/Chibi/Horns, Boss/Chibi/Crown), and the whole figure
// as one skinned mesh "<Look>/Skin" whose bones are the seven body parts.
//
// Frames: the figure's root object stands at the feet (soles at y = 0), facing +z, left at -x.
// Body part meshes are white where the team colour goes, so a material or tint colours them; gear
// carries its own colours and wants a white, untinted material (teamColored false).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/ragdoll_joint.h"
#include "engine/scene/math.h"

namespace sky {

enum class FigureKind { Ally, Enemy, AllyBoss, ChibiBoss };

inline constexpr int kFigureVariantCount = 6;  // 0 plain, 1..5 from the Mutant1..Mutant5 gates

// The seven body parts every figure has, parents first.
inline constexpr std::array<std::string_view, 7> kFigureBones = {"Pelvis", "Torso", "Head", "ArmL",
                                                                 "ArmR",   "LegL",  "LegR"};

struct FigurePart {
  std::string name;    // part object's name: a bone name, or a gear name such as "Helmet"
  std::string parent;  // empty for the figure's root object
  Vec3 localPosition;  // the joint, in the parent's frame; parts start unrotated
  std::string mesh;    // MeshLibrary name; arms and legs hang from the joint along -y
  bool bone = true;    // one of kFigureBones; gear follows its bone and is never animated
  bool teamColored = true;
};

struct FigureRig {
  std::vector<FigurePart> parts;  // parents before their children
  // The whole figure merged into one skinned mesh ("<Look>/Skin", with far and tiny details):
  // each part's mesh at its joint, moved by its bone (gear by the bone it rides on).
  std::string skin;
  float height = 0;                      // top of the head (or its gear) above the soles
  std::vector<RagdollBoneSpec> ragdoll;  // the body parts as ragdoll bones, parents first
  const FigurePart* Find(std::string_view name) const;
};

// Variants outside 0..5 are clamped; enemies and bosses have one look and ignore it.
const FigureRig& FigureRigFor(FigureKind kind, int variant = 0);

}  // namespace sky
