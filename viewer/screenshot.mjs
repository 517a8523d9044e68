// Writes a screenshot of the built viewer in headless Chromium:
//   node viewer/screenshot.mjs DIST OUT.png [HASH]
import { loadPage, openViewer } from './test/browser.mjs';

const [dist, out, hash = ''] = process.argv.slice(2);
if (!dist || !out) {
  console.error('usage: node viewer/screenshot.mjs DIST OUT.png [HASH]');
  process.exit(2);
}
const viewer = await openViewer({ dist, width: 1200, height: 720 });
try {
  const { page } = await loadPage(viewer.context, viewer.url, hash);
  await page.waitForTimeout(500);
  await page.screenshot({ path: out });
} finally {
  await viewer.close();
}
