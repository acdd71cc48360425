/*
 * Moves a sampled pair's hands onto the other person where the annotations show contact. For each
 * distinct annotation named in the evidence, refineContacts counts which of the other person's
 * joints or bone middles lies nearest each hand. It then picks one person at random and, for each
 * of that person's hands whose top count exceeds contactThreshold and whose 3D target is within
 * reach, calls reachJoint. reachJoint turns the hand's bone toward the target at its old length
 * and accepts the move only if the pair stays valid and penetration barely grows. It uses the
 * global rand15 state and the shared body model.
 */
#include "sampler/contact_refinement.h"

#include <cmath>

#include "model/body_model.h"
#include "model/parameters.h"
#include "model/posture_rules.h"
#include "platform/platform.h"

namespace {

constexpr double kVoteDistance = 0.05;
constexpr double kReachFactor = 2.0;
constexpr double kMaxTurn = 0.5235987666666666;  // 30 degrees, pi = 3.1415926
constexpr double kPenetrationTolerance = 0.01;

Point2D midpoint2D(const Point2D& a, const Point2D& b) {
  return Point2D{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// The other person's 17 joints, then the middles of its 17 bones (k = 0:
// the root itself), in annotation coordinates; `offset` picks the person.
std::vector<Point2D> votePoints(const Annotation2D& a, int offset) {
  // Index k < 17 is joint k and 17 + k is the middle of joint k's bone; refineContacts builds its
  // 3D targets from the same layout.
  std::vector<Point2D> points(34);
  for (int k = 0; k < 17; ++k) points[k] = a[offset + k];
  for (int k = 0; k < 17; ++k)
    points[17 + k] = midpoint2D(a[offset + k], a[offset + kJointParents[k]]);
  return points;
}

void vote(const std::vector<Point2D>& points, const Point2D& hand, std::vector<int>& votes) {
  // Only the single nearest point can get the vote, and only when it lies within 0.05 in
  // annotation coordinates.
  const int k = nearestPointIndex(points, hand);
  if (distance2D(points[k], hand) < kVoteDistance) votes[k] += 1;
}

// Summed penetration of the collision proxies posed on a pair.
double penetrationOf(const std::vector<Point3>& A, const std::vector<Point3>& B) {
  // Poses the shared body model on the given joints; each call replaces the previous pose.
  updateBodyModel(A, B);
  const BodyModel& body = bodyModel();
  return (std::fabs(static_cast<double>(body.bodySelfPenetrationB)) +
          std::fabs(static_cast<double>(body.bodySelfPenetrationA))) +
         std::fabs(static_cast<double>(body.bodyPenetrationAB));
}

struct Contact {
  int id;
  Point3 hand;
  Point3 target;
};

}  // namespace

// Ties go to the lowest index; an empty vector also returns 0.
int argMax(std::vector<int> values) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(values.size()); ++i)
    if (values[i] > values[best]) best = i;
  return best;
}

// -1 when the key is absent.
int indexOf(std::vector<int> values, int key) {
  for (int i = 0; i < static_cast<int>(values.size()); ++i)
    if (values[i] == key) return i;
  return -1;
}

// Ids 0..16 are person A's joints and 17..33 are person B's. Only joint j moves; its children keep
// their positions.
bool reachJoint(SkeletonPair& pair, int id, Point3 target) {
  if (id < 0 || id >= 34) return false;
  const bool ofB = id >= 17;
  const int j = ofB ? id - 17 : id;
  if (j == 0) return false;  // the root has no bone to turn
  const Skeleton& person = ofB ? pair.personB : pair.personA;
  const Point3 parent = person.joints[person.parents[j]];
  const Point3 v = person.joints[j] - parent;
  Point3 u = target - parent;
  // A target on the parent itself has no direction: refuse it rather than
  // write NaN joints.
  const double angle = v.angle(u);
  if (!(angle <= kMaxTurn)) return false;

  std::vector<Point3> newA = pair.personA.joints, newB = pair.personB.joints;
  // With the parent at the origin and v = (0,1,0), the target (0.5,1,0) is about 26.6 degrees away
  // and gives (0.447,0.894,0). The target (1,1,0) is 45 degrees away and was refused above.
  const Point3 moved = parent + u.normalize() * v.length();
  (ofB ? newB : newA)[j] = moved;

  // Validity is checked first because it is cheaper than posing the body model twice.
  if (!isAValidSkeletonPair(SkeletonPair(newA, newB, false), false)) return false;

  const std::vector<Point3>& oldA = pair.personA.joints;
  const double before = penetrationOf(oldA, pair.personB.joints);
  const double after = penetrationOf(newA, newB);
  // The allowed rise is 0.01 times the length of A's bone from joint 15 to joint 16, so it scales
  // with the skeleton's size.
  if (after > before + kPenetrationTolerance * (oldA[16] - oldA[15]).length()) return false;

  pair.personA.joints = newA;
  pair.personB.joints = newB;
  return true;
}

void refineContacts(SkeletonPair& sample, SampleEvidence evidence,
                    const std::vector<Annotation2D>& annotations) {
  const int threshold = parameters::mcmc::contactThreshold;
  // A threshold above 50 turns refinement off; a contact switch of 0 sets it to 100.
  if (threshold > 50) return;

  const std::vector<Point3>& A = sample.personA.joints;
  const std::vector<Point3>& B = sample.personB.joints;
  // Reach is twice the distance between A's joints 14 and 15, used for both persons.
  const double reach = kReachFactor * (A[15] - A[14]).length();

  // 0: A's left hand on B, 1: A's right hand on B, 2: B's left hand on A,
  // 3: B's right hand on A.
  std::vector<std::vector<int>> votes(4, std::vector<int>(34, 0));
  std::vector<int> seen;
  // An annotation that appears several times in bestAnnotation votes only once; out-of-range
  // indices and annotations shorter than 34 points are skipped.
  for (int G : evidence.bestAnnotation) {
    if (indexOf(seen, G) != -1) continue;
    seen.push_back(G);
    if (G < 0 || G >= static_cast<int>(annotations.size())) continue;
    const Annotation2D& a = annotations[G];
    if (a.size() < 34) continue;
    const std::vector<Point2D> pointsA = votePoints(a, 0);
    const std::vector<Point2D> pointsB = votePoints(a, 17);
    // Hands sit at annotation indices 4 and 7 for A and at 21 and 24, that is 17 + 4 and 17 + 7,
    // for B.
    vote(pointsB, a[4], votes[0]);
    vote(pointsB, a[7], votes[1]);
    vote(pointsA, a[21], votes[2]);
    vote(pointsA, a[24], votes[3]);
  }

  // Parity 0 refines A's hands (vote lists 0 and 1), parity 1 refines B's (lists 2 and 3); each
  // call moves only one person.
  const int parity = kv::rand15() % 2;
  std::vector<Contact> contacts;
  for (int side = 0; side < 2; ++side) {
    const int list = parity * 2 + side;
    const int joint = side == 0 ? 4 : 7;
    const std::vector<Point3>& hands = parity == 0 ? A : B;
    const std::vector<Point3>& other = parity == 0 ? B : A;
    const int k = argMax(votes[list]);
    // The top count must exceed the threshold strictly.
    if (votes[list][k] <= threshold) continue;
    const Point3 hand = hands[joint];
    const Point3 target =
        k < 17 ? other[k] : (other[k - 17] + other[kJointParents[k - 17]]) * 0.5;
    if ((hand - target).length() < reach)
      contacts.push_back(Contact{parity == 0 ? joint : 17 + joint, hand, target});
  }

  static const double kFractions[4] = {0.8, 0.6, 0.4, 0.2};
  while (!contacts.empty()) {
    // Contacts are tried in random order. For a hand at 0 and a target at 1, the tries are 1, then
    // 0.8, 0.6, 0.4 and 0.2, stopping at the first that reachJoint accepts.
    const int k = kv::rand15() % static_cast<int>(contacts.size());
    const Contact c = contacts[k];
    contacts.erase(contacts.begin() + k);
    if (reachJoint(sample, c.id, c.target)) continue;
    for (double f : kFractions)
      if (reachJoint(sample, c.id, c.hand + (c.target - c.hand) * f)) break;
  }
}
