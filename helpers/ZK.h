#pragma once
// ZK: the mini-games' static helpers of node geometry and chance. The sides
// and grid points of a node, conversions between a node's own space, its
// parent's space and world space, placing a node at an edge of the screen or of
// its parent, moving a node to another parent without a visible jump, copying
// poses, making particle emitters, colour layers, render textures and touch
// blockers beside a node, random ranges with fixed rules, a probability test,
// shuffling, and zero-padded numbers for resource names.
//
// A node's parent space is where its position is given; sides are computed
// there from position, anchor, content size and scale, without rotation. Node
// arguments must be present (with a parent where a rule uses one) unless said
// otherwise. Random numbers come from QXUtils::randomInt. No state.

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Math.h"

namespace ze {
class LayerColor;
class Node;
class ParticleSystem;
class RenderTexture;
}

class QXBase;
class QXLayer;
class QXLayerJson;
class QXSprite;

struct _nodeSide {
    enum eSide { LEFT = 0, RIGHT = 1, TOP = 2, BOTTOM = 3, CENTER_X = 4, CENTER_Y = 5 };
};

// One of nine grid points: column value / 3 (left, centre, right), row value % 3
// (top, centre, bottom).
struct _nodeSizeVec {
    enum eSideVec {
        LEFT_TOP = 0,
        LEFT_CENTER = 1,
        LEFT_BOTTOM = 2,
        CENTER_TOP = 3,
        CENTER = 4,
        CENTER_BOTTOM = 5,
        RIGHT_TOP = 6,
        RIGHT_CENTER = 7,
        RIGHT_BOTTOM = 8,
    };
};

class ZK {
public:
    ZK() = delete;

    // ===== Random numbers and chance (integer ranges never give the larger bound) ======
    // Negative bounds count as 0; the smaller bound when they are equal.
    static int random_range_0_to(int a, int b);
    // From the smaller bound up to the larger one, negative bounds allowed.
    static int random_range_int(int a, int b);
    // random_range_0_to(1, min(a, 10)) divided by 10 min(n, 8) times.
    static float random_single_float_number(int a, int n);
    // a and b clamped into 0 .. 10; random_range_0_to of them divided by 10 n times.
    static float random_single_float_number_A_to_B(int a, int b, int n);
    // True with the chance k in n: false for k or n below 1, true for k >= n.
    static bool random_probability(int k, int n);
    // random_range_0_to(|a|, |b|), negated with the chance 1 in 2.
    static int random_sign_A_to_B(int a, int b);
    // swaps exchanges of two different random positions; fewer than two entries
    // stay as they are and draw nothing.
    template <class T>
    static void upsetVector(std::vector<T>& list, int swaps) {
        if (list.size() < 2) return;
        const int size = static_cast<int>(list.size());
        for (int s = 0; s < swaps; ++s) {
            int i = 0, j = 0;
            do {
                i = random_range_0_to(0, size);
                j = random_range_0_to(0, size);
            } while (i == j);
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }
    static void correct_0_to_1(float& value);
    static void correct_0_to_1(ze::Vec2& point);

    // ===== Sizes, sides and rectangles =====================================================
    static ze::Vec2 node_half_size_vec(ze::Node* node);
    static ze::Vec2 node_half_size_vec(const ze::Size& size);
    // In parent space; any other side value gives the x position.
    static float node_side(ze::Node* node, _nodeSide::eSide side);
    // A grid point of the node in parent space; a value outside the grid gives the centre.
    static ze::Vec2 node_side_vec(ze::Node* node, _nodeSizeVec::eSideVec point);
    // The largest distance of a corner from the parent's origin.
    static float node_side_most_length(ze::Node* node);
    // A w x h rectangle centred on the point; a side of 0 or less becomes 0.0001.
    static ze::Rect vec_range_rect(const ze::Vec2& point, float w, float h);
    // A w x h rectangle with the point at the anchor (clamped into 0 .. 1).
    static ze::Rect vec_range_rect(const ze::Vec2& point, const ze::Vec2& anchor, float w, float h);
    static ze::Rect world_range_rect_by_node_vec(ze::Node* node, float w, float h);
    // Whether the world point, taken into parent space, lies in the node's
    // bounding box (w and h both 0 or less), else in a w x h rectangle centred on
    // the node's position (a side of 0 or less taken from the content size).
    static bool in_node_range(ze::Node* node, const ze::Vec2& world, float w, float h);
    static float node_and_node_distance(ze::Node* a, ze::Node* b);
    // Whether the content rectangles (unscaled) centred on the two world
    // positions overlap; false when either node is null.
    static bool node_in_node(ze::Node* a, ze::Node* b);

    // ===== Spaces ==========================================================================
    static ze::Vec2 node_world_vec(ze::Node* node);
    // The world point in the node's own space (own) or in its parent's space.
    static ze::Vec2 world_to_node(ze::Node* node, const ze::Vec2& world, bool own);
    // The point, given in the node's own space (own) or its parent's, in world.
    static ze::Vec2 node_to_world(ze::Node* node, const ze::Vec2& point, bool own);
    // The node's world position in other's own or parent space.
    static ze::Vec2 node_self_to_node(ze::Node* node, ze::Node* other, bool own);
    static ze::Vec2 node_to_node(ze::Node* node, ze::Node* other, const ze::Vec2& point, bool ownFrom, bool ownTo);
    // The saved position taken from the node's parent space to world.
    static ze::Vec2 node_save_world_vec(QXBase* base);

    // ===== Placement =======================================================================
    // Just outside / just inside the visible rectangle at that side (centre values
    // act as left); the new x (left, right) or y (top, bottom), set when apply is set.
    static float out_screen(ze::Node* node, _nodeSide::eSide side, bool apply);
    static float in_screen(ze::Node* node, _nodeSide::eSide side, bool apply);
    // x (y) = the visible rectangle's left (bottom) + fraction (clamped into 0 .. 1)
    // of its width (height), in parent space.
    static void in_screen_percentage_x(ze::Node* node, float fraction);
    static void in_screen_percentage_y(ze::Node* node, float fraction);
    // A point of the parent's content area (inside false), or the position at
    // which the node lies inside the parent against that point (inside true); a
    // value outside the grid answers LEFT_TOP inside. The node does not move.
    static ze::Vec2 in_parent_side(ze::Node* node, _nodeSizeVec::eSideVec point, bool inside);
    static void node_offset_x(ze::Node* node, float dx);
    static void node_offset_y(ze::Node* node, float dy);
    static void node_offset(ze::Node* node, float dx, float dy);
    static void node_offset_vec2(ze::Node* node, const ze::Vec2& offset);
    // The node's position becomes the world point in its parent's space.
    static void move_by_world_vec(ze::Node* node, const ze::Vec2& world);
    // b moves by as much as a has moved from its saved position (in world).
    static void move_by_other_with_save_vec(QXBase* a, QXBase* b);

    // ===== Poses and parents ===============================================================
    // Content size, scale x and y, rotation, position, local z-order and anchor.
    static void node_property_to_node(ze::Node* source, ze::Node* target);
    // The same; the anchor (0, 0) when the layer ignores its anchor for positioning.
    static void layer_property_to_node(QXLayer* source, ze::Node* target);
    // The target moves (actions kept) into the source's parent and takes its
    // position, anchor, local z-order, scales and rotation.
    static void clone_properties(ze::Node* source, ze::Node* target);
    static void clone_properties_by_layer(QXLayer* source, ze::Node* target);
    // The saved position, rotation and scale over the duration, and the saved z-order.
    static void restore_save_all_status(QXBase* base, float duration);
    // Scale 1 on both axes, rotation 0.
    static void set_to_original_status(ze::Node* node);
    // Into the new parent (actions kept, own local z-order) at the converted
    // position: the same spot on screen when neither parent is scaled or rotated.
    static void change_parent_without_move(ze::Node* node, ze::Node* parent);
    // Into the new parent with the old parent's anchor, rotation, uniform scale
    // and world position (without a parent: change_parent_without_move).
    static void change_parent_with_parent_properties(ze::Node* node, ze::Node* parent);
    // The same; the anchor (0, 0) when the old parent ignores its anchor for positioning.
    static void change_parent_with_parent_Layer_properties(ze::Node* node, ze::Node* parent);

    // ===== Creating nodes ==================================================================
    // Null with a log line when the file gives no particle system or there is no
    // parent to add the emitter to. Both remove themselves when finished.
    static ze::ParticleSystem* create_emmiter_at_node(ze::Node* node, const std::string& file);
    static ze::ParticleSystem* create_emmiter_at_world_vec(const ze::Vec2& world, ze::Node* parent, int z,
                                                           const std::string& file);
    // A render texture of the node's content size (whole pixels), centred on the
    // node's position, or on (w/2, h/2) when centred, at the node's local z-order in
    // its parent. Null with a log line for an empty size.
    static ze::RenderTexture* create_render_by_node(ze::Node* node, bool centred);
    // A colour layer exactly over the node, in its parent, at the z-order.
    static ze::LayerColor* create_corver_layer_color(ze::Node* node, const ze::Color4B& color, int z);
    static ze::LayerColor* create_corver_layer_color_by_layer(QXLayer* layer, const ze::Color4B& color, int z);
    static ze::LayerColor* create_layer_color(ze::Node* parent, const ze::Vec2& position, const ze::Vec2& anchor,
                                              int z, float w, float h, const ze::Color4B& color);
    // An invisible touch blocker over the node, in its parent: click- and
    // move-able without moving, swallowing, no press effect, at the priority.
    static QXSprite* create_corver_sprite(ze::Node* node, int touchPriority, bool invisibleTouch);
    // Draws the node once into whatever is being rendered (between a render
    // texture's begin and end), visible for the pass and optionally moved to the
    // parent's bottom left corner and by the offset; then restores it.
    static void visit_node(ze::Node* node, bool toCorner, bool useOffset, const ze::Vec2& offset);

    // ===== Text and scene documents =======================================================
    // n in exactly `digits` digits: zero-padded, or its last digits; -1 (or any
    // negative count) the plain decimal text. A negative n keeps its sign before
    // the digits; counts above 254 pad to 254.
    static std::string num_to_string(int n, int digits);
    // The first child of the node, in child order, that the document registered
    // under the name; null when none.
    static ze::Node* getSubNodeByJsonName(ze::Node* node, const std::string& name, QXLayerJson* document);
};
