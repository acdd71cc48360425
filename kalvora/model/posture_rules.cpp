/*
 * Judges whether a 17-joint posture is plausible. firstFailingPostureRule tests a fixed sequence
 * of angle and side rules on vectors between joints and returns the number of the first rule
 * broken, or 0. Skeleton::isAValidPostures adds, for the "judo" data only, rules that depend on
 * earlier calls through the process-wide gLatches. isAValidSkeletonPair first counts the bones
 * that the joint-angle check marks invalid on both people, then runs the posture check on each.
 * applyJointAngleModel runs the model's correction and maps its output back to the skeleton's own
 * size and place.
 */
#include "model/posture_rules.h"

#include <cstdio>

#include "model/joint_angle_check.h"
#include "model/parameters.h"

namespace {

enum Joint {
  kRoot = 0, kChest, kLShoulder, kLElbow, kLHand, kRShoulder, kRElbow, kRHand, kHead,
  kLHip, kLKnee, kLAnkle, kLFoot, kRHip, kRKnee, kRAnkle, kRFoot
};

// Angle thresholds: degrees converted with pi taken as 3.14.
constexpr double k30 = 0.5233333333333333;
constexpr double k40 = 0.6977777777777778;
constexpr double k60 = 1.0466666666666666;
constexpr double k70 = 1.2211111111111113;
constexpr double k77 = 1.3432222222222223;
constexpr double k80 = 1.3955555555555557;
constexpr double k88 = 1.535111111111111;
constexpr double k90 = 1.57;
constexpr double k95 = 1.6572222222222224;
constexpr double k100 = 1.7444444444444445;
constexpr double k120 = 2.0933333333333333;
constexpr double k135 = 2.355;
constexpr double k150 = 2.6166666666666667;
constexpr double k160 = 2.7911111111111113;

Point3 neg(const Point3& v) { return v * -1.0; }

// Vectors of one skeleton that the rules read.
struct PostureVectors {
  // P is the cross product of the spine S with the shoulder axis X. The dot-product rules read the
  // sign against P to see which side of the torso plane a limb points to, so swapping the
  // shoulders flips them.
  Point3 X, HL, S, P, CL, CR, N, HipL, HipR, UL, UR, FL, FR, TL, TR, KL, KR, FtL, FtR;

  explicit PostureVectors(const Point3* j) {
    X = j[kRShoulder] - j[kLShoulder];
    HL = j[kRHip] - j[kLHip];
    S = j[kChest] - j[kRoot];
    P = S.cross(X);
    CL = j[kLShoulder] - j[kChest];
    CR = j[kRShoulder] - j[kChest];
    N = j[kHead] - j[kChest];
    HipL = j[kLHip] - j[kRoot];
    HipR = j[kRHip] - j[kRoot];
    UL = j[kLElbow] - j[kLShoulder];
    UR = j[kRElbow] - j[kRShoulder];
    FL = j[kLHand] - j[kLElbow];
    FR = j[kRHand] - j[kRElbow];
    TL = j[kLKnee] - j[kLHip];
    TR = j[kRKnee] - j[kRHip];
    KL = j[kLAnkle] - j[kLKnee];
    KR = j[kRAnkle] - j[kRKnee];
    FtL = j[kLFoot] - j[kLAnkle];
    FtR = j[kRFoot] - j[kRAnkle];
  }
  // Each angle is taken between a segment and the reversed next segment, so a straight knee or
  // elbow gives pi and a folded one approaches 0.
  double leftKnee() const { return TL.angle(neg(KL)); }
  double rightKnee() const { return TR.angle(neg(KR)); }
  double thighs() const { return TL.angle(TR); }
  double leftElbow() const { return FL.angle(neg(UL)); }
  double rightElbow() const { return FR.angle(neg(UR)); }
};

// Process-wide latches of the "judo" rules; once set they stay set.
struct PostureLatches {
  bool leftKnee = false, rightKnee = false, thighs = false, rightElbow = false,
       leftElbow = false;
};
PostureLatches gLatches;

bool reportFailure(int rule, bool verbose) {
  if (verbose) std::printf("isAValidPostures() returns false from line:%d\n", rule);
  return false;
}

// Joint positions scaled around the root to a mean bone length of 1, flat.
void normalisedJoints(const Skeleton& s, double out[51]) {
  const Point3 root = s.joints[0];
  Point3 j[17];
  for (int i = 0; i < 17; ++i) j[i] = s.joints[i] - root;
  double sum = 0.0;
  for (int i = 1; i < 17; ++i) sum += (j[i] - j[s.parents[i]]).length();
  // There are sixteen bones, so scaling by 16 over their summed length makes the mean bone length
  // 1: bones summing to 4 give f = 4.
  const double f = 16.0 / sum;
  for (int i = 0; i < 17; ++i) {
    out[3 * i] = j[i].x * f;
    out[3 * i + 1] = j[i].y * f;
    out[3 * i + 2] = j[i].z * f;
  }
}

// Counts the bones whose flag the angle check left at 0.
int countInvalid(const unsigned char valid[16]) {
  int n = 0;
  for (int b = 0; b < 16; ++b) n += valid[b] == 0;
  return n;
}

}  // namespace

int firstFailingPostureRule(const Point3* joints) {
  const PostureVectors v(joints);
  const double shoulders = v.CL.angle(v.CR);
  const double lElbow = v.leftElbow(), rElbow = v.rightElbow();
  const double lKnee = v.leftKnee(), rKnee = v.rightKnee();
  const double lAnkle = v.FtL.angle(neg(v.KL)), rAnkle = v.FtR.angle(neg(v.KR));
  // Every comparison is strict and written so that NaN breaks the rule.
  if (!(v.X.angle(v.HL) < k60)) return 142;
  if (!((v.CL + v.CR).angle(v.S) < k30)) return 145;
  if (!(v.N.angle(v.CL) < 0.8 * shoulders)) return 148;
  if (!(v.N.angle(v.CR) < 0.8 * shoulders)) return 149;
  if (!(v.P.angle(v.N) < k135)) return 152;
  if (!(v.N.angle(v.CL + v.CR) < 0.5 * shoulders)) return 153;
  if (!(v.HipL.angle(v.S) > k120)) return 156;
  if (!(v.HipR.angle(v.S) > k120)) return 157;
  if (!((v.HipL + v.HipR).angle(v.S) > k90)) return 159;
  if (!(v.UR.angle(neg(v.CR)) > k40)) return 163;
  if (!(v.UL.angle(neg(v.CL)) > k40)) return 164;
  if (!(rElbow > k30)) return 169;
  if (!(lElbow > k30)) return 170;
  if (!(rElbow < k160)) return 171;
  if (!(lElbow < k160)) return 172;
  if (!(v.UL.cross(v.FL).angle(v.S) > k60)) return 176;
  if (!(v.UR.cross(v.FR).angle(v.S) < k120)) return 181;
  if (!(lKnee > k30)) return 186;
  if (!(rKnee > k30)) return 187;
  if (!(v.TL.angle(v.TR) < k95)) return 188;
  if (!(v.TR.cross(v.TL).dot(v.P) > 0.0)) return 193;
  if (!((v.KL - v.TL).dot(v.P) < 0.0)) return 195;
  if (!((v.KR - v.TR).dot(v.P) < 0.0)) return 196;
  if (!(v.FtL.dot(v.P) > 0.0)) return 205;
  if (!(v.FtR.dot(v.P) > 0.0)) return 206;
  if (!(k30 < lAnkle && lAnkle < k150)) return 209;
  if (!(k30 < rAnkle && rAnkle < k150)) return 212;
  return 0;
}

bool Skeleton::isAValidPostures(bool verbose) const {
  const Point3* j = joints.data();
  const int failed = firstFailingPostureRule(j);
  if (failed != 0) return reportFailure(failed, verbose);
  // Skeletons that fail the general rules return before this point, so they never set a latch.
  if (dataname != "judo") return true;

  // Once any skeleton tested has shown a pose, later ones must stay near it.
  const PostureVectors v(j);
  PostureLatches& l = gLatches;
  // Each latch is set at a stricter threshold than the one later demanded, so the pose that sets
  // it also passes. A left knee of 1.6 rad latches (above k88) and passes (above k80), while a
  // later skeleton at 1.3 rad fails rule 269. The result for a skeleton can therefore depend on
  // which skeletons were tested before it.
  if (!l.leftKnee && v.leftKnee() > k88) l.leftKnee = true;
  if (!l.rightKnee && v.rightKnee() > k88) l.rightKnee = true;
  if (!l.thighs && v.thighs() < k90) l.thighs = true;
  if (!l.rightElbow && v.rightElbow() > k77) l.rightElbow = true;
  if (!l.leftElbow && v.leftElbow() > k77) l.leftElbow = true;

  if (l.leftKnee && !(v.leftKnee() > k80)) return reportFailure(269, verbose);
  if (l.rightKnee && !(v.rightKnee() > k80)) return reportFailure(270, verbose);
  if (l.thighs && !(v.thighs() < k100)) return reportFailure(272, verbose);
  if (l.rightElbow && !(v.rightElbow() > k70)) return reportFailure(277, verbose);
  if (l.leftElbow && !(v.leftElbow() > k70)) return reportFailure(278, verbose);
  return true;
}

// This is the only way to clear the latches; otherwise tests in one process inherit each other's
// judo state.
void resetPostureLatchesForTesting() { gLatches = PostureLatches(); }

bool isAValidSkeletonPair(SkeletonPair pair, bool verbose) {
  const int tolerance = parameters::mcmc::invalidJointTolerance;
  // A tolerance of 30 or more skips the joint-angle check, leaving the posture rules alone to
  // decide.
  if (tolerance < 30) {
    double joints[51];
    unsigned char valid[16];
    normalisedJoints(pair.personA, joints);
    checkJointAngles(joints, valid);
    // The invalid count adds up over both people, so the tolerance bounds their total; person B is
    // only checked when A left room.
    int invalid = countInvalid(valid);
    if (invalid > tolerance) return false;
    normalisedJoints(pair.personB, joints);
    checkJointAngles(joints, valid);
    invalid += countInvalid(valid);
    if (invalid > tolerance) return false;
  }
  // The && stops after person A fails, leaving person B's latch updates unmade.
  return pair.personA.isAValidPostures(verbose) && pair.personB.isAValidPostures(verbose);
}

void applyJointAngleModel(SkeletonPair pair, std::vector<Point3>& correctedA,
                          std::vector<Point3>& correctedB, std::vector<int>& validA,
                          std::vector<int>& validB) {
  const Skeleton* persons[2] = {&pair.personA, &pair.personB};
  std::vector<Point3>* corrected[2] = {&correctedA, &correctedB};
  std::vector<int>* valids[2] = {&validA, &validB};
  for (int i = 0; i < 2; ++i) {
    const Skeleton& s = *persons[i];
    const Point3 root = s.joints[0];
    const double total = s.totalBoneLength();
    // Scales by 16 over totalBoneLength; back = total * 0.0625 undoes that factor, so the
    // corrected joints return to the original size around the original root.
    const double f = 16.0 / total;
    double in[51], out[51];
    for (int j = 0; j < 17; ++j) {
      const Point3 p = (s.joints[j] - root) * f;
      in[3 * j] = p.x;
      in[3 * j + 1] = p.y;
      in[3 * j + 2] = p.z;
    }
    unsigned char valid[16];
    correctJointAngles(in, valid, out);
    const double back = total * 0.0625;
    corrected[i]->assign(17, Point3());
    for (int j = 0; j < 17; ++j)
      (*corrected[i])[j] = Point3(out[3 * j], out[3 * j + 1], out[3 * j + 2]) * back + root;
    // Joint 0, the root, owns no bone and is marked valid; bone flag b goes to joint b+1.
    valids[i]->assign(17, 1);
    for (int b = 0; b < 16; ++b) (*valids[i])[b + 1] = valid[b];
  }
}
