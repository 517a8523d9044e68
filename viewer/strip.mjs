// Writes a strip of views of the built viewer side by side, each with a
// caption, from one camera, in headless Chromium:
//   node viewer/strip.mjs DIST OUT.png 'HASH|caption' 'HASH|caption' ...
// The camera is the one that frames the middle view, unless the hashes
// carry their own cam.
import fs from 'node:fs';
import { loadPage, openViewer } from './test/browser.mjs';

const [dist, out, ...frames] = process.argv.slice(2);
if (!dist || !out || frames.length === 0) {
  console.error("usage: node viewer/strip.mjs DIST OUT.png 'HASH|caption' ...");
  process.exit(2);
}
const SIZE = 360;
const viewer = await openViewer({ dist, width: 700 + SIZE, height: SIZE + 40 });
try {
  const { page } = await loadPage(viewer.context, viewer.url, frames[Math.floor(frames.length / 2)].split('|')[0]);
  await page.click('#legend-toggle');
  await page.addStyleTag({ content: '#overlay-buttons { display: none; }' });
  const cam = (await page.evaluate(() => window.quorvelViewer.state().params.cam))
    ?? await page.evaluate(() => window.quorvelViewer.cameraState());
  const shots = [];
  for (const frame of frames) {
    const [hash, caption = ''] = frame.split('|');
    const withCam = hash.includes('cam=') ? hash : `${hash}&cam=${cam.map((x) => Number(x.toPrecision(6))).join(',')}`;
    await page.evaluate((h) => { window.location.hash = h; }, withCam);
    await page.waitForTimeout(400);
    const box = await page.locator('#view').boundingBox();
    // A square from the middle of the view.
    const side = Math.min(box.width, box.height);
    const clip = { x: box.x + (box.width - side) / 2, y: box.y + (box.height - side) / 2, width: side, height: side };
    shots.push({ png: (await page.screenshot({ clip })).toString('base64'), caption });
  }
  const data = await page.evaluate(async (list) => {
    const size = 360;
    const canvas = Object.assign(document.createElement('canvas'), { width: size * list.length, height: size + 34 });
    const g = canvas.getContext('2d');
    g.fillStyle = '#fff';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.font = '600 17px system-ui, sans-serif';
    g.textAlign = 'center';
    g.fillStyle = '#1d2129';
    for (const [i, { png, caption }] of list.entries()) {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      g.drawImage(image, i * size, 0, size, size);
      g.fillText(caption, i * size + size / 2, size + 22);
      if (i > 0) g.fillRect(i * size, 0, 1, size);
    }
    return canvas.toDataURL('image/png').split(',')[1];
  }, shots);
  fs.writeFileSync(out, Buffer.from(data, 'base64'));
} finally {
  await viewer.close();
}
