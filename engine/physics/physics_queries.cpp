/*
 * Answers overlap and cast queries against the running engine's Box2D world, giving an empty
 * result when there is no world. Overlaps and circle casts gather fixtures by bounding box, pass
 * them through a shared filter and then test the exact shape; rays use Box2D's own ray cast plus a
 * probe at the start point. Since one collider may own several fixtures, hits are reduced to one
 * per collider, and ties are settled by creation order so that results don't depend on Box2D's
 * visiting order.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include <box2d/b2_distance.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"

namespace eng {

using physics_detail::FromB2;
using physics_detail::ToB2;

namespace {

PhysicsWorld* CurrentWorld() {
  Engine* e = Engine::TryGet();
  return e ? PhysicsWorld::Find(*e) : nullptr;
}

Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

struct Filter {
  LayerMask mask;
  bool triggers = true;
  CastIgnore ignore;
  Collider* Accept(b2Fixture* f) const {
    Collider* c = ColliderOf(f);
    if (!c || c->IsDestroyed() || !mask.Contains(c->layer())) return nullptr;
    if (!triggers && f->IsSensor()) return nullptr;
    if (ignore.collider == c) return nullptr;
    // The null check on ignore.body matters: without it, a filter that ignores nothing would
    // reject each collider that has no rigid body.
    if (ignore.body && c->attachedRigidbody() == ignore.body) return nullptr;
    return c;
  }
};

void SortUnique(std::vector<Collider*>& v) {
  // Sorting by creation order also puts repeats of one collider side by side, which std::unique
  // needs to remove them.
  std::sort(v.begin(), v.end(), [](Collider* a, Collider* b) { return a->creationOrder() < b->creationOrder(); });
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Calls fn(fixture, collider) for every accepted fixture whose box meets `box`.
template <class Fn>
void ForEachInBox(b2World& world, const b2AABB& box, const Filter& filter, Fn fn) {
  struct Query : b2QueryCallback {
    const Filter* filter;
    Fn* fn;
    bool ReportFixture(b2Fixture* f) override {
      if (Collider* c = filter->Accept(f)) (*fn)(f, c);
      // True keeps the query going; false would stop it at the first fixture. Box2D tests its
      // enlarged tree boxes here, so fn can receive fixtures that lie slightly outside the box and
      // must do its own exact test.
      return true;
    }
  } q;
  q.filter = &filter;
  q.fn = &fn;
  world.QueryAABB(&q, box);
}

b2AABB BoxAround(Vec2 lo, Vec2 hi, float pad) {
  b2AABB box;
  box.lowerBound = b2Vec2(std::min(lo.x, hi.x) - pad, std::min(lo.y, hi.y) - pad);
  box.upperBound = b2Vec2(std::max(lo.x, hi.x) + pad, std::max(lo.y, hi.y) + pad);
  return box;
}

// Distance from a point to a shape's core (a polygon's area, a circle's centre).
float CoreDistance(const b2Shape* shape, int32 child, const b2Transform& xf, Vec2 point) {
  b2DistanceInput in;
  in.proxyA.Set(shape, child);
  b2CircleShape dot;
  dot.m_radius = 0;
  in.proxyB.Set(&dot, 0);
  in.transformA = xf;
  in.transformB.Set(ToB2(point), 0);
  // With radii off, a circle counts as its centre and a polygon loses its thin skin, so the caller
  // adds whatever radius it wants. A point inside a polygon gives 0.
  in.useRadii = false;
  b2SimplexCache cache;
  // b2Distance reads the cache as a starting guess, so the count must be zeroed before the first
  // call.
  cache.count = 0;
  b2DistanceOutput out;
  b2Distance(&out, &cache, &in);
  return out.distance;
}

struct Hit {
  float t;  // distance along the cast
  Vec2 point, normal;
};

// A circle of radius r swept from o along unit d for up to len, against one world-space circle.
std::optional<Hit> SweepVsCircle(Vec2 o, Vec2 d, float len, float r, Vec2 c, float R) {
  Vec2 s = o - c;
  float rr = R + r;
  // Already touching at the start: distance 0 with the normal facing back along the cast.
  // Coinciding centres give no direction to the rim, so the start point itself is reported.
  if (s.SqrLength() <= rr * rr) {
    Vec2 n = s.Normalized();
    return Hit{0, s.SqrLength() > 0 ? c + n * R : o, -d};
  }
  float b = Vec2::Dot(s, d);
  float disc = b * b - (s.SqrLength() - rr * rr);
  if (disc < 0) return std::nullopt;
  // The smaller root of |s + d*t| = rr is the first touch. With o = (0,0), d = (1,0), c = (5,0)
  // and r = R = 1: b = -5, disc = 25 - (25 - 4) = 4, t = 5 - 2 = 3, and the hit point is (4,0). A
  // negative t means the circle lies behind the start.
  float t = -b - std::sqrt(disc);
  if (t < 0 || t > len) return std::nullopt;
  Vec2 n = (s + d * t).Normalized();
  return Hit{t, c + n * R, n};
}

// Sweeping a circle against a convex polygon equals casting a ray against the polygon grown by r:
// edges pushed out along their normals, joined by circles of radius r at the corners. The start is
// checked first, then the earliest hit among edges and corners wins.
std::optional<Hit> SweepVsPolygon(Vec2 o, Vec2 d, float len, float r, const b2PolygonShape& poly, const b2Transform& xf) {
  const int n = poly.m_count;
  Vec2 v[b2_maxPolygonVertices], nrm[b2_maxPolygonVertices];
  for (int i = 0; i < n; ++i) {
    v[i] = FromB2(b2Mul(xf, poly.m_vertices[i]));
    nrm[i] = FromB2(b2Mul(xf.q, poly.m_normals[i]));
  }
  // Starting inside or within r of it.
  bool inside = true;
  float bestDist = 1e30f;
  Vec2 closest = o;
  for (int i = 0; i < n; ++i) {
    Vec2 a = v[i], b = v[(i + 1) % n];
    // The polygon is convex, so being on the outer side of a single edge is enough to be outside.
    if (Vec2::Dot(nrm[i], o - a) > 0) inside = false;
    Vec2 e = b - a;
    // Clamping keeps the nearest point on the edge segment; the tiny floor avoids dividing by zero
    // on a degenerate edge.
    float u = Clamp01(Vec2::Dot(o - a, e) / std::max(e.SqrLength(), 1e-12f));
    Vec2 p = a + e * u;
    float dist = Vec2::Distance(o, p);
    if (dist < bestDist) {
      bestDist = dist;
      closest = p;
    }
  }
  if (inside) return Hit{0, o, -d};
  if (bestDist <= r) return Hit{0, closest, -d};
  std::optional<Hit> best;
  auto take = [&](Hit h) {
    if (h.t >= 0 && h.t <= len && (!best || h.t < best->t)) best = h;
  };
  for (int i = 0; i < n; ++i) {
    Vec2 a = v[i], b = v[(i + 1) % n], ni = nrm[i];
    float dn = Vec2::Dot(ni, d);
    // Only edges facing against the motion can be entered; this also keeps dn away from zero in
    // the division.
    if (dn < 0) {
      // For an edge on x = 5 with normal (-1,0), o = (0,0), d = (1,0) and r = 1: t = (1 - 5) / -1
      // = 4, and the touch point x is (5,0).
      float t = (r - Vec2::Dot(ni, o - a)) / dn;
      Vec2 x = o + d * t - ni * r;  // where the circle touches the edge's line
      Vec2 e = b - a;
      float u = Vec2::Dot(x - a, e) / std::max(e.SqrLength(), 1e-12f);
      // Outside 0..1 the circle meets the edge's line beyond its ends, and the corner test below
      // decides instead.
      if (u >= 0 && u <= 1) take({t, x, ni});
    }
    // A corner is a circle of radius 0, so the reported point is the corner itself. A plain ray
    // needs no rounding.
    if (r > 0)
      if (auto h = SweepVsCircle(o, d, len, r, a, 0); h && h->t > 0) take({h->t, a, h->normal});
  }
  return best;
}

struct CastSetup {
  Vec2 origin, dir;
  float length = 0;
};

std::optional<CastSetup> SetUpCast(Vec2 origin, Vec2 direction, float distance) {
  float l = direction.Length();
  // Written as negated comparisons so that NaN fails too. A zero distance is allowed and tests
  // only the start.
  if (!(l > 0) || !std::isfinite(l) || !(distance >= 0)) return std::nullopt;
  // Direction (3,4) with infinite distance becomes (0.6,0.8) with length 1000.
  CastSetup s{origin, direction / l, std::min(distance, Physics::kMaxCastDistance)};
  return s;
}

RaycastHit MakeHit(Collider* c, Vec2 point, Vec2 normal, float t, float length) {
  RaycastHit h;
  h.collider = c;
  h.rigidbody = c->attachedRigidbody();
  h.point = point;
  h.normal = normal;
  h.distance = t;
  // The fraction is of the capped length: a hit at 250 on an unlimited cast gives 0.25. The check
  // avoids 0 / 0 for a zero-length cast.
  h.fraction = length > 0 ? t / length : 0;
  return h;
}

bool Nearer(const RaycastHit& a, const RaycastHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.collider->creationOrder() < b.collider->creationOrder();
}

// Every hit of a ray, one (the nearest) per collider.
std::vector<RaycastHit> RayHits(PhysicsWorld& pw, const CastSetup& cast, const Filter& filter, bool nearestOnly) {
  std::vector<RaycastHit> hits;
  auto record = [&](const RaycastHit& h) {
    for (auto& old : hits)
      if (old.collider == h.collider) {
        if (h.distance < old.distance) old = h;
        return;
      }
    hits.push_back(h);
  };
  // Colliders around the start are hit at once.
  ForEachInBox(pw.box2d(), BoxAround(cast.origin, cast.origin, 0.001f), filter, [&](b2Fixture* f, Collider* c) {
    // Box2D's ray test reports no hit for a circle or polygon that contains the ray's start, so
    // these are found separately.
    if (f->TestPoint(ToB2(cast.origin))) record(MakeHit(c, cast.origin, -cast.dir, 0, cast.length));
  });
  // Box2D needs a ray of non-zero length. When only the nearest is wanted, a hit at distance 0
  // can't be beaten.
  if (cast.length > 0 && !(nearestOnly && !hits.empty())) {
    struct Ray : b2RayCastCallback {
      const Filter* filter;
      const CastSetup* cast;
      bool nearestOnly;
      std::function<void(const RaycastHit&)> record;
      float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        Collider* c = filter->Accept(f);
        // -1 tells Box2D to carry on as if this fixture weren't there.
        if (!c) return -1;
        record(MakeHit(c, FromB2(point), FromB2(normal), fraction * cast->length, cast->length));
        // Returning the fraction shortens the ray to this hit, so farther fixtures are skipped; 1
        // keeps the full length so that all are reported.
        return nearestOnly ? fraction : 1;
      }
    } ray;
    ray.filter = &filter;
    ray.cast = &cast;
    ray.nearestOnly = nearestOnly;
    ray.record = record;
    pw.box2d().RayCast(&ray, ToB2(cast.origin), ToB2(cast.origin + cast.dir * cast.length));
  }
  // Box2D reports fixtures in no distance order, so the sort is what puts the nearest at the
  // front.
  std::sort(hits.begin(), hits.end(), Nearer);
  return hits;
}

}  // namespace

std::vector<Collider*> Physics::OverlapCircle(Vec2 center, float radius, LayerMask mask, bool includeTriggers) {
  std::vector<Collider*> out;
  PhysicsWorld* pw = CurrentWorld();
  if (!pw || !(radius >= 0)) return out;
  Filter filter{mask, includeTriggers, {}};
  ForEachInBox(pw->box2d(), BoxAround(center, center, radius), filter, [&](b2Fixture* f, Collider* c) {
    const b2Shape* shape = f->GetShape();
    // CoreDistance measures to a circle's centre, so its radius is added here: a query of radius 1
    // reaches a circle of radius 0.5 up to 1.5 away.
    float reach = radius + (shape->GetType() == b2Shape::e_circle ? shape->m_radius : 0.0f);
    for (int32 i = 0; i < shape->GetChildCount(); ++i)
      if (CoreDistance(shape, i, f->GetBody()->GetTransform(), center) <= reach) {
        out.push_back(c);
        break;
      }
  });
  SortUnique(out);
  return out;
}

std::vector<Collider*> Physics::OverlapPoint(Vec2 point, LayerMask mask, bool includeTriggers) {
  std::vector<Collider*> out;
  PhysicsWorld* pw = CurrentWorld();
  if (!pw) return out;
  Filter filter{mask, includeTriggers, {}};
  ForEachInBox(pw->box2d(), BoxAround(point, point, 0.001f), filter, [&](b2Fixture* f, Collider* c) {
    if (f->TestPoint(ToB2(point))) out.push_back(c);
  });
  SortUnique(out);
  return out;
}

RaycastHit Physics::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask, CastIgnore ignore,
                            bool includeTriggers) {
  PhysicsWorld* pw = CurrentWorld();
  auto cast = SetUpCast(origin, direction, distance);
  if (!pw || !cast) return {};
  auto hits = RayHits(*pw, *cast, Filter{mask, includeTriggers, ignore}, true);
  return hits.empty() ? RaycastHit{} : hits.front();
}

std::vector<RaycastHit> Physics::RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMask mask,
                                            CastIgnore ignore, bool includeTriggers) {
  PhysicsWorld* pw = CurrentWorld();
  auto cast = SetUpCast(origin, direction, distance);
  if (!pw || !cast) return {};
  return RayHits(*pw, *cast, Filter{mask, includeTriggers, ignore}, false);
}

RaycastHit Physics::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, LayerMask mask,
                               CastIgnore ignore, bool includeTriggers) {
  PhysicsWorld* pw = CurrentWorld();
  auto cast = SetUpCast(origin, direction, distance);
  if (!pw || !cast || !(radius >= 0)) return {};
  // A zero radius is a plain ray, so it gives the same answer as Raycast.
  if (radius == 0) return Raycast(origin, direction, distance, mask, ignore, includeTriggers);
  Filter filter{mask, includeTriggers, ignore};
  RaycastHit best;
  Vec2 end = cast->origin + cast->dir * cast->length;
  // The box spans the whole sweep, so a diagonal cast visits many fixtures far from its path; the
  // sweep tests discard them.
  ForEachInBox(pw->box2d(), BoxAround(cast->origin, end, radius), filter, [&](b2Fixture* f, Collider* c) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    std::optional<Hit> h;
    if (f->GetShape()->GetType() == b2Shape::e_circle) {
      auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
      h = SweepVsCircle(cast->origin, cast->dir, cast->length, radius, FromB2(b2Mul(xf, circle->m_p)), circle->m_radius);
    } else if (f->GetShape()->GetType() == b2Shape::e_polygon) {
      h = SweepVsPolygon(cast->origin, cast->dir, cast->length, radius, *static_cast<const b2PolygonShape*>(f->GetShape()), xf);
    }
    if (!h) return;
    RaycastHit hit = MakeHit(c, h->point, h->normal, h->t, cast->length);
    // Comparing with Nearer keeps the earliest-created collider when two are hit at the same
    // distance.
    if (!best || Nearer(hit, best)) best = hit;
  });
  return best;
}

Vec2 Physics::gravity() {
  PhysicsWorld* pw = CurrentWorld();
  // Without a world, the usual earth gravity is reported instead.
  return pw ? pw->gravity() : Vec2(0, -9.81f);
}

void Physics::SetGravity(Vec2 g) { PhysicsWorld::Of(Engine::Get()).SetGravity(g); }

void Physics::SyncTransforms() {
  if (PhysicsWorld* pw = CurrentWorld()) pw->SyncTransforms();
}

// True when the layers do not collide: this is the negation of the project's LayersCollide.
bool Physics::GetIgnoreLayerCollision(int a, int b) { return !Engine::Get().project().LayersCollide(a, b); }

}  // namespace eng
