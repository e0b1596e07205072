// Browser tests - a small ASCII PLY file read into its elements, the values kept as the file writes them, to
// check what a page holds against the file itself rather than against ostrel's reading of it.
import fs from 'node:fs';

// {elements: [{name, count, properties: [{name, type, list}], rows: [[token...]]}]}; a list property's
// tokens are its count and its items, as in the file.
export function readAsciiPly(filePath) {
  const lines = fs.readFileSync(filePath, 'latin1').split(/\r?\n/);
  if (lines[0] !== 'ply' || !/^format ascii 1\.0\s*$/.test(lines[1])) {
    throw new Error(`${filePath}: not ASCII PLY`);
  }
  const elements = [];
  let line = 2;
  for (; lines[line].trim() !== 'end_header'; ++line) {
    const words = lines[line].trim().split(/\s+/);
    const properties = elements.at(-1)?.properties;
    if (words[0] === 'element') {
      elements.push({ name: words[1], count: Number(words[2]), properties: [], rows: [] });
    } else if (words[0] === 'property') {
      const list = words[1] === 'list';
      const [type, name] = list ? words.slice(3, 5) : words.slice(1, 3);
      properties.push({ name, type, list });
    }
  }
  const tokens = lines.slice(line + 1).join(' ').trim().split(/\s+/);
  let next = 0;
  for (const element of elements) {
    for (let r = 0; r < element.count; ++r) {
      const row = [];
      for (const property of element.properties) {
        const count = property.list ? Number(tokens[next]) + 1 : 1;
        row.push(...tokens.slice(next, next + count));
        next += count;
      }
      element.rows.push(row);
    }
  }
  return { elements };
}

// The element's values of the named scalar properties, row by row, as numbers.
export function columns(element, names) {
  const at = names.map((name) => {
    const index = element.properties.findIndex((property) => property.name === name);
    if (index < 0 || element.properties.slice(0, index).some((property) => property.list))
      throw new Error(`no scalar property ${name} before any list in ${element.name}`);
    return index;
  });
  return element.rows.map((row) => at.map((index) => Number(row[index])));
}

// The face element's vertex index lists (its first property).
export function faceIndices(element) {
  return element.rows.map((row) => row.slice(1, 1 + Number(row[0])).map(Number));
}
