// The Source RCON frame, for the end-to-end tests and scripts that speak RCON by hand:
// int32 LE size, int32 LE id, int32 LE type, body, NUL, NUL.
'use strict';

function encodeFrame(id, type, body) {
  const bytes = Buffer.from(body, 'utf8');
  const out = Buffer.alloc(14 + bytes.length);
  out.writeInt32LE(10 + bytes.length, 0);
  out.writeInt32LE(id, 4);
  out.writeInt32LE(type, 8);
  bytes.copy(out, 12);
  return out;
}

// The complete frames at the front of `buffer`, and what is left after them.
function splitFrames(buffer) {
  const frames = [];
  while (buffer.length >= 4 && buffer.length >= buffer.readInt32LE(0) + 4) {
    const size = buffer.readInt32LE(0);
    frames.push({ id: buffer.readInt32LE(4), type: buffer.readInt32LE(8),
                  body: buffer.toString('utf8', 12, size + 2) });
    buffer = buffer.subarray(size + 4);
  }
  return { frames, rest: buffer };
}

module.exports = { encodeFrame, splitFrames };
