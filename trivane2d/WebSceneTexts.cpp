// Texts of the web scene held in the library: the page template and the
// viewer scripts, written out unchanged by fileReplicate.
#include "FileUtils.h"

namespace ORVEL_TRIVANE2D {

namespace {

// Page template stored as index.html: a 1000 by 680 canvas, a render-mode list, and the two viewer
// scripts. The scripts load in this order before the inline script builds a MeshView.Viewer. The
// viewer fetches 3d.obj from beside the page, starts with the given rotations and colours, and
// draws both sides of each face because FaceCulling is off. setRenderMode picks the mode by the
// list's selected index, not by the option text. So the third option, shown as points, sets
// 'point', the name the viewer's update tests.
const char text0[] = R"WEBTXT(<!DOCTYPE html>
<html lang="en-US">
<head>
<meta charset="UTF-8">
<title>Trivane2D</title>
<link rel="icon" href="data:,">
<style>
body { font-family: sans-serif; }
h1 { text-align: center; }
#block { position: relative; width: 1000px; margin: 0 auto; font-size: 9pt; color: #777777; }
#cv { border: 1px solid; border-radius: 7px; display: block; }
#note { position: absolute; top: 6px; right: 10px; }
#help { position: absolute; left: 10px; bottom: 10px; padding: 4px; color: #FFFFFF; background: #000000; opacity: 0.4; pointer-events: none; }
#mode { position: absolute; right: 10px; bottom: 10px; }
#foot { text-align: center; font-size: 9pt; color: #777777; }
</style>
</head>
<body>
<h1>Trivane2D</h1>
<div id="block">
<canvas id="cv" width="1000" height="680"></canvas>
<div id="note">Triangulation exported by Trivane2D</div>
<div id="help">Drag mouse to rotate, use SHIFT to <br> zoom and CTRL to translate</div>
<div id="mode">
<select id="render_mode_list" onclick="setRenderMode(this)" onchange="setRenderMode(this)">
<option>smooth</option>
<option>flat</option>
<option>points</option>
<option>wireframe</option>
</select>
</div>
</div>
<p id="foot">Web scene written by the Trivane2D library</p>
<script src="meshview.js"></script>
<script src="meshview.touch.js"></script>
<script>
var canvas = document.getElementById('cv');
var viewer = new MeshView.Viewer(canvas);
viewer.setParameter('SceneUrl', '3d.obj');
viewer.setParameter('InitRotationX', -70);
viewer.setParameter('InitRotationY', 20);
viewer.setParameter('InitRotationZ', 0);
viewer.setParameter('ModelColor', '#CAA618');
viewer.setParameter('BackgroundColor1', '#FFFFFF');
viewer.setParameter('BackgroundColor2', '#383840');
viewer.setParameter('RenderMode', 'smooth');
viewer.setParameter('FaceCulling', 'off');
viewer.setParameter('ProgressBar', 'off');
viewer.init();
viewer.update();

function setRenderMode(list) {
  var modes = ['smooth', 'flat', 'point', 'wireframe'];
  var mode = modes[list.selectedIndex] || 'smooth';
  viewer.setRenderMode(mode);
  viewer.update();
}
</script>
</body>
</html>
)WEBTXT";

// Viewer script stored as meshview.js. parseObj keeps v and f lines, turns 1-based or negative
// indices into 0-based ones, and fans each polygon into triangles: f 1 2 3 4 gives [0,1,2] and
// [0,2,3], and with 5 vertices -1 means 4. Faces with an index outside the vertex list are
// dropped. setMesh centres the mesh and takes half its largest extent as radius, so on the
// 680-pixel-high canvas at zoom 1 a radius of 1 spans 0.45 * 680 = 306 pixels. Shading is 0.5 +
// 0.5 * |nz|, so a base red of 202 ranges from 101 to 202.
const char text1[] = R"WEBTXT(// meshview.js: viewer of one triangle mesh (Wavefront OBJ) on an HTML canvas.
// Self-contained: a small software renderer on the canvas 2D context, no
// other script needed. Drag rotates, SHIFT+drag zooms, CTRL+drag moves.
(function (global) {
'use strict';

function parseColor(text, fallback) {
  var m = /^#?([0-9a-fA-F]{6})$/.exec(String(text));
  if (!m) return fallback;
  var v = parseInt(m[1], 16);
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
}

function parseObj(text) {
  var pos = [], faces = [];
  var lines = text.split(/\r?\n/);
  for (var i = 0; i < lines.length; ++i) {
    var t = lines[i].trim().split(/\s+/);
    if (t[0] === 'v' && t.length >= 3) {
      pos.push([parseFloat(t[1]), parseFloat(t[2]), t.length > 3 ? parseFloat(t[3]) : 0]);
    } else if (t[0] === 'f' && t.length >= 4) {
      var idx = [];
      for (var k = 1; k < t.length; ++k) {
        var n = parseInt(t[k].split('/')[0], 10);
        idx.push(n < 0 ? pos.length + n : n - 1);
      }
      for (var j = 1; j + 1 < idx.length; ++j) faces.push([idx[0], idx[j], idx[j + 1]]);
    }
  }
  var valid = [];
  for (var f = 0; f < faces.length; ++f) {
    var a = faces[f];
    if (a[0] >= 0 && a[1] >= 0 && a[2] >= 0 && a[0] < pos.length && a[1] < pos.length && a[2] < pos.length) valid.push(a);
  }
  return { positions: pos, faces: valid };
}

function sub(a, b) { return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]; }
function cross(a, b) { return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]; }
function normalize(a) {
  var l = Math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return l > 0 ? [a[0] / l, a[1] / l, a[2] / l] : [0, 0, 1];
}
function mul(m, n) {
  var r = [];
  for (var i = 0; i < 3; ++i) for (var j = 0; j < 3; ++j)
    r.push(m[3 * i] * n[j] + m[3 * i + 1] * n[3 + j] + m[3 * i + 2] * n[6 + j]);
  return r;
}
function rotation(axis, deg) {
  var a = deg * Math.PI / 180, c = Math.cos(a), s = Math.sin(a);
  if (axis === 0) return [1, 0, 0, 0, c, -s, 0, s, c];
  if (axis === 1) return [c, 0, s, 0, 1, 0, -s, 0, c];
  return [c, -s, 0, s, c, 0, 0, 0, 1];
}
function apply(m, v) {
  return [m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2], m[6] * v[0] + m[7] * v[1] + m[8] * v[2]];
}

function Viewer(canvas) {
  this.canvas = canvas;
  this.params = {
    SceneUrl: '', InitRotationX: 0, InitRotationY: 0, InitRotationZ: 0,
    ModelColor: '#CAA618', BackgroundColor1: '#FFFFFF', BackgroundColor2: '#383840',
    RenderMode: 'smooth', FaceCulling: 'on', ProgressBar: 'on'
  };
  this.mesh = null;
  this.message = '';
  this.rot = [1, 0, 0, 0, 1, 0, 0, 0, 1];
  this.zoom = 1;
  this.shift = [0, 0];
}

Viewer.prototype.setParameter = function (name, value) { this.params[name] = value; };
Viewer.prototype.setRenderMode = function (mode) { this.params.RenderMode = mode; };

Viewer.prototype.init = function () {
  var p = this.params;
  this.rot = mul(rotation(2, +p.InitRotationZ || 0), mul(rotation(1, +p.InitRotationY || 0), rotation(0, +p.InitRotationX || 0)));
  this.attachMouse();
  if (typeof this.attachTouch === 'function') this.attachTouch();
  if (p.SceneUrl) this.load(p.SceneUrl);
};

Viewer.prototype.load = function (url) {
  var self = this;
  self.message = self.params.ProgressBar !== 'off' ? 'Loading ' + url + ' ...' : '';
  var req = new XMLHttpRequest();
  req.onreadystatechange = function () {
    if (req.readyState !== 4) return;
    if ((req.status === 200 || req.status === 0) && req.responseText) {
      self.setMesh(parseObj(req.responseText));
    } else {
      self.message = 'Cannot load ' + url + ' (open the page through a web server)';
    }
    self.update();
  };
  try {
    req.open('GET', url, true);
    req.send();
  } catch (e) {
    self.message = 'Cannot load ' + url + ' (open the page through a web server)';
  }
};

Viewer.prototype.setMesh = function (mesh) {
  var lo = [Infinity, Infinity, Infinity], hi = [-Infinity, -Infinity, -Infinity];
  mesh.positions.forEach(function (v) {
    for (var k = 0; k < 3; ++k) { lo[k] = Math.min(lo[k], v[k]); hi[k] = Math.max(hi[k], v[k]); }
  });
  var r = 0;
  for (var k = 0; k < 3; ++k) r = Math.max(r, hi[k] - lo[k]);
  this.center = mesh.positions.length ? [(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2] : [0, 0, 0];
  this.radius = r > 0 ? r / 2 : 1;
  // Vertex normals: the sum of the adjacent face normals.
  var vn = mesh.positions.map(function () { return [0, 0, 0]; });
  mesh.faces.forEach(function (f) {
    var P = mesh.positions, n = cross(sub(P[f[1]], P[f[0]]), sub(P[f[2]], P[f[0]]));
    for (var i = 0; i < 3; ++i) for (var k = 0; k < 3; ++k) vn[f[i]][k] += n[k];
  });
  mesh.vertexNormals = vn.map(normalize);
  this.mesh = mesh;
  this.message = mesh.faces.length ? '' : 'The scene holds no triangles';
};

Viewer.prototype.attachMouse = function () {
  var self = this, c = this.canvas, last = null;
  c.addEventListener('mousedown', function (e) { last = [e.clientX, e.clientY]; e.preventDefault(); });
  global.addEventListener('mouseup', function () { last = null; });
  global.addEventListener('mousemove', function (e) {
    if (!last) return;
    var dx = e.clientX - last[0], dy = e.clientY - last[1];
    last = [e.clientX, e.clientY];
    if (e.shiftKey) self.zoomBy(Math.exp(-dy / 200));
    else if (e.ctrlKey) self.moveBy(dx, dy);
    else self.rotateBy(dx, dy);
  });
};

Viewer.prototype.rotateBy = function (dx, dy) {
  this.rot = mul(rotation(0, dy / 2), mul(rotation(1, dx / 2), this.rot));
  this.update();
};
Viewer.prototype.zoomBy = function (f) { this.zoom = Math.min(100, Math.max(0.01, this.zoom * f)); this.update(); };
Viewer.prototype.moveBy = function (dx, dy) { this.shift[0] += dx; this.shift[1] += dy; this.update(); };

Viewer.prototype.update = function () {
  var ctx = this.canvas.getContext('2d'), w = this.canvas.width, h = this.canvas.height, p = this.params;
  var g = ctx.createLinearGradient(0, 0, 0, h);
  var b1 = parseColor(p.BackgroundColor1, [255, 255, 255]), b2 = parseColor(p.BackgroundColor2, [56, 56, 64]);
  g.addColorStop(0, 'rgb(' + b1.join(',') + ')');
  g.addColorStop(1, 'rgb(' + b2.join(',') + ')');
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, w, h);
  if (this.message) {
    ctx.fillStyle = '#000000';
    ctx.font = '14px sans-serif';
    ctx.fillText(this.message, 10, 20);
  }
  var mesh = this.mesh;
  if (!mesh) return;
  var rot = this.rot, c = this.center, s = 0.45 * Math.min(w, h) * this.zoom / this.radius;
  var ox = w / 2 + this.shift[0], oy = h / 2 + this.shift[1];
  var scr = mesh.positions.map(function (v) {
    var r = apply(rot, sub(v, c));
    return [ox + s * r[0], oy - s * r[1], r[2]];
  });
  var mode = p.RenderMode, base = parseColor(p.ModelColor, [202, 166, 24]);
  if (mode === 'point') {
    ctx.fillStyle = 'rgb(' + base.join(',') + ')';
    scr.forEach(function (q) { ctx.fillRect(q[0] - 1, q[1] - 1, 3, 3); });
    return;
  }
  // Painter's order: farthest faces first (ties by face number, so every
  // drawing of the same view is the same).
  var order = mesh.faces.map(function (f, i) { return [scr[f[0]][2] + scr[f[1]][2] + scr[f[2]][2], i]; });
  order.sort(function (a, b) { return a[0] - b[0] || a[1] - b[1]; });
  var light = [0, 0, 1], cull = p.FaceCulling !== 'off';
  ctx.lineJoin = 'round';
  for (var k = 0; k < order.length; ++k) {
    var f = mesh.faces[order[k][1]], A = scr[f[0]], B = scr[f[1]], C = scr[f[2]];
    var facing = (B[0] - A[0]) * (C[1] - A[1]) - (B[1] - A[1]) * (C[0] - A[0]) < 0;
    if (cull && !facing) continue;
    ctx.beginPath();
    ctx.moveTo(A[0], A[1]); ctx.lineTo(B[0], B[1]); ctx.lineTo(C[0], C[1]); ctx.closePath();
    if (mode === 'wireframe') {
      ctx.strokeStyle = 'rgb(' + base.join(',') + ')';
      ctx.lineWidth = 1;
      ctx.stroke();
      continue;
    }
    var n;
    if (mode === 'flat') {
      var P = mesh.positions;
      n = cross(sub(P[f[1]], P[f[0]]), sub(P[f[2]], P[f[0]]));
    } else {
      var V = mesh.vertexNormals;
      n = [V[f[0]][0] + V[f[1]][0] + V[f[2]][0], V[f[0]][1] + V[f[1]][1] + V[f[2]][1], V[f[0]][2] + V[f[1]][2] + V[f[2]][2]];
    }
    var d = Math.abs(apply(rot, normalize(n))[2] * light[2]);
    var shade = 0.5 + 0.5 * d;
    var col = 'rgb(' + base.map(function (x) { return Math.round(x * shade); }).join(',') + ')';
    ctx.fillStyle = col;
    ctx.fill();
    // Hairline of the same colour closes the seams between neighbours.
    ctx.strokeStyle = col;
    ctx.lineWidth = 0.5;
    ctx.stroke();
    if (mode === 'flat') {
      ctx.strokeStyle = 'rgba(0,0,0,0.35)';
      ctx.stroke();
    }
  }
};

global.MeshView = { Viewer: Viewer, parseObj: parseObj };
})(window);
)WEBTXT";

// Touch script stored as meshview.touch.js. It does nothing unless meshview.js ran first; it adds
// attachTouch, which Viewer.init calls when present, and the page loads it before its inline
// script calls init. Each change in the number of fingers restarts the gesture through start, so
// moves are measured from the new contact instead of jumping. Two fingers zoom by the ratio of
// their spread (100 to 150 pixels zooms by 1.5) and move by the shift of their midpoint; one
// finger rotates. Handlers are not passive, so preventDefault can stop the page from scrolling.
const char text2[] = R"WEBTXT(// meshview.touch.js: touch gestures for the meshview viewer. One finger
// rotates, two fingers pinch to zoom and move together to translate.
(function (global) {
'use strict';
if (!global.MeshView) return;

function centre(t) {
  return [(t[0].clientX + t[1].clientX) / 2, (t[0].clientY + t[1].clientY) / 2];
}
function spread(t) {
  var dx = t[0].clientX - t[1].clientX, dy = t[0].clientY - t[1].clientY;
  return Math.sqrt(dx * dx + dy * dy);
}

global.MeshView.Viewer.prototype.attachTouch = function () {
  var self = this, c = this.canvas, last = null;
  function start(e) {
    var t = e.touches;
    last = t.length >= 2 ? { c: centre(t), d: spread(t) } : t.length === 1 ? { p: [t[0].clientX, t[0].clientY] } : null;
  }
  c.addEventListener('touchstart', function (e) { start(e); e.preventDefault(); }, { passive: false });
  c.addEventListener('touchend', start);
  c.addEventListener('touchcancel', start);
  c.addEventListener('touchmove', function (e) {
    var t = e.touches;
    e.preventDefault();
    if (!last) { start(e); return; }
    if (t.length >= 2 && last.c) {
      var cc = centre(t), d = spread(t);
      if (last.d > 0 && d > 0) self.zoomBy(d / last.d);
      self.moveBy(cc[0] - last.c[0], cc[1] - last.c[1]);
      last = { c: cc, d: d };
    } else if (t.length === 1 && last.p) {
      self.rotateBy(t[0].clientX - last.p[0], t[0].clientY - last.p[1]);
      last = { p: [t[0].clientX, t[0].clientY] };
    } else {
      start(e);
    }
  }, { passive: false });
};
})(window);
)WEBTXT";

// Pairs a file name with the text stored under it; getReplicatedText searches the table below by
// name.
struct NamedText
{
	// The name the lookup compares against, as a whole string and case-sensitively.
	const char* name;
	// Points at one of the raw string texts above, held in static storage for the whole run of the
	// program.
	const char* text;
};

// The three texts with their names. The page refers to the two scripts by these same names, so
// renaming an entry means renaming it in the page's script tags too.
const NamedText aTexts[] = {
	{"index.html", text0},
	{"meshview.js", text1},
	{"meshview.touch.js", text2},
};

} // namespace

// Returns the text stored under name, found by a linear search of the three entries. The pointer
// stays valid for the whole program and must not be freed.
const char* getReplicatedText(const std::string& name)
{
	// The names are distinct, so at most one entry can match and the order of the table does not
	// change the result.
	for(const NamedText& nt: aTexts)
	{
		// Only an exact whole-string match counts: Index.html or index.htm find nothing.
		if(name == nt.name) return nt.text;
	}
	// For an unknown name the result is NULL, which callers must test before reading the text.
	return NULL;
}

} // namespace ORVEL_TRIVANE2D
