// The one stylesheet of the teachers' pages, with their print view.

#include "server/teacher_views.hpp"

namespace grade6::server {

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::string& styleSheet() {
  // The class names are shared with the code that writes the pages: message, signin and cards with
  // the simple pages, plot, grid, axis and legend with the SVG plot. A rename on one side loses
  // the style without any error. Header, actions and forms are hidden twice: by body.print on the
  // screen too, and by the media rule on paper for any page. On paper .wide must stop scrolling,
  // or columns beyond the edge would be cut off. The raw string ends at the first closing
  // parenthesis followed by a double quote, so the CSS must not hold that pair.
  static const std::string css = R"(body { font-family: "Vazirmatn", "Noto Sans Arabic", "DejaVu Sans", sans-serif; margin: 0; color: #1b1b1b; background: #fafafa; }
header { display: flex; justify-content: space-between; align-items: center; padding: .5rem 1rem; background: #16426b; color: #fff; }
header a { color: #fff; }
header form { margin: 0; }
main { padding: 1rem; }
h1 { font-size: 1.5rem; margin-top: 0; }
h2 { font-size: 1.15rem; margin-top: 1.5rem; }
table { border-collapse: collapse; background: #fff; margin: .5rem 0; }
th, td { border: 1px solid #bbb; padding: .25rem .5rem; text-align: center; white-space: nowrap; }
thead th, tfoot th, tbody th { background: #eef2f6; }
td small { color: #555; }
.wide { overflow-x: auto; }
td.m4 { background: #d8f0d2; } td.m3 { background: #e8f5d0; } td.m2 { background: #fff4c8; } td.m1 { background: #fbdcd2; }
.message { padding: .5rem; background: #fff4c8; border: 1px solid #e0c200; }
form.signin { display: grid; gap: .75rem; max-width: 20rem; }
label { display: inline-flex; gap: .5rem; align-items: center; }
.actions a { margin-left: .5rem; }
.cards { display: grid; grid-template-columns: repeat(auto-fill, minmax(16rem, 1fr)); gap: .75rem; }
.card { border: 1px dashed #444; padding: .75rem; background: #fff; break-inside: avoid; }
.card .name { font-size: 1.3rem; font-weight: bold; margin: .25rem 0; }
.card .id { font-size: 2rem; letter-spacing: .2rem; font-family: monospace; margin: .25rem 0; text-align: center; }
.card .how { font-size: .75rem; color: #555; direction: ltr; text-align: left; }
svg.plot { background: #fff; border: 1px solid #bbb; max-width: 100%; height: auto; }
svg.plot .grid { stroke: #ddd; }
svg.plot .axis, svg.plot .legend { font-size: 12px; fill: #333; }
body.print header, body.print .actions, body.print form { display: none; }
@media print {
  header, .actions, form { display: none; }
  body { background: #fff; }
  main { padding: 0; }
  .wide { overflow: visible; }
  th, td { padding: .1rem .25rem; font-size: 9pt; }
  section { break-inside: avoid; }
  @page { size: A4 landscape; margin: 1cm; }
}
)";
  return css;
}

}  // namespace grade6::server
