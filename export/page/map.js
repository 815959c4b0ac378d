// Draws the records of the page's data on an offline map: the outlines of the land and the
// countries, the streets, waters, built-up areas and places of the background map when the page
// holds one, one point per positioned record coloured by its precision, a legend, and the
// records without a position (and those outside the view) beside the map. Every text of
// the dossier or the map data is placed as text, never as markup.
(function () {
  'use strict';
  const classes = [
    {name: 'address', label: 'Address (accuracy 8, 9)', word: 'Address', colour: '#2e7d32'},
    {name: 'street', label: 'Street (accuracy 6, 7)', word: 'Street', colour: '#ef6c00'},
    {name: 'town', label: 'Town or coarser (5 or less)', word: 'Town or coarser', colour: '#c62828'},
    {name: 'unknown', label: 'Accuracy unknown', word: 'Accuracy unknown', colour: '#757575'},
  ];
  const classNamed = {};
  classes.forEach(function (c) { c.count = 0; classNamed[c.name] = c; });

  const data = JSON.parse(document.getElementById('records').textContent);
  const world = JSON.parse(document.getElementById('world').textContent);
  const basemap = JSON.parse(document.getElementById('basemap').textContent);

  function element(tag, text, className) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  }

  document.getElementById('title').textContent = data.title;
  document.title = data.title + ' - Tarvek map';

  // Everything is drawn on one canvas, which stays smooth with 10,000 points; it reaches half a
  // view beyond each edge, so that neither a pan nor a window that settles its size late shows
  // where the drawing was cut.
  const map = L.map('map', {
    worldCopyJump: true, zoomSnap: 0.5, preferCanvas: true, renderer: L.canvas({padding: 0.5}),
  });
  // The names lie above the background and beneath the points, which have a canvas of their own.
  map.createPane('names').style.zIndex = 450;
  map.getPane('names').style.pointerEvents = 'none';
  map.createPane('points').style.zIndex = 620;
  const pointRenderer = L.canvas({padding: 0.5, pane: 'points'});

  const placed = data.features.filter(function (f) { return f.geometry !== null; });
  const unplaced = data.features.filter(function (f) { return f.geometry === null; });

  function popupFor(feature) {
    const p = feature.properties;
    const box = element('div');
    box.appendChild(element('div', p.name || '(no name)', 'popup-name'));
    box.appendChild(element('div', p.address));
    const precision = classNamed[feature.class].word;
    box.appendChild(element('div', p.accuracy === null ? precision : precision + ' (' + p.accuracy + ')'));
    const keys = Object.keys(p).filter(function (k) {
      return k !== 'name' && k !== 'address' && k !== 'accuracy';
    });
    if (keys.length > 0) {
      const table = element('table', undefined, 'popup-keys');
      keys.forEach(function (k) {
        const row = element('tr');
        row.appendChild(element('th', k));
        row.appendChild(element('td', p[k]));
        table.appendChild(row);
      });
      box.appendChild(table);
    }
    return box;
  }

  const points = placed.map(function (feature) {
    const c = classNamed[feature.class];
    c.count += 1;
    const [longitude, latitude] = feature.geometry.coordinates;
    return L.circleMarker([latitude, longitude], {
      radius: 7, weight: 1.5, color: '#ffffff', fillColor: c.colour, fillOpacity: 1,
      renderer: pointRenderer,
    // A popup is built when it opens: 100,000 built at once would hold up the page.
    }).bindPopup(function () { return popupFor(feature); });
  });
  const outside = placed.filter(function (f) { return f.outside === true; });

  // The view fits the main group of points, which the page's data gives, before anything is
  // drawn, so the background is drawn for it; a control shows all points, the far ones too.
  function fitMain() {
    if (data.view === null) {
      map.setView([30, 10], 2);
      return;
    }
    const [south, west, north, east] = data.view;
    if (south === north && west === east) {
      map.setView([south, west], 15);
    } else {
      map.fitBounds([[south, west], [north, east]], {padding: [30, 30], maxZoom: 16});
    }
  }
  fitMain();
  if (outside.length > 0) {
    const ViewChoice = L.Control.extend({
      onAdd: function () {
        const button = element('button', 'Show all ' + points.length + ' points', 'view-choice');
        let all = false;
        L.DomEvent.disableClickPropagation(button);
        button.addEventListener('click', function () {
          all = !all;
          if (all) {
            map.fitBounds(L.featureGroup(points).getBounds(), {padding: [30, 30], maxZoom: 16});
          } else {
            fitMain();
          }
          button.textContent = all ? 'Show the main group' : 'Show all ' + points.length + ' points';
        });
        return button;
      },
    });
    new ViewChoice({position: 'topleft'}).addTo(map);
  }
  L.geoJSON(topojson.feature(world, world.objects.land), {
    interactive: false,
    style: {stroke: false, fillColor: '#efebe0', fillOpacity: 1},
  }).addTo(map);
  L.geoJSON(topojson.mesh(world, world.objects.countries, function (a, b) { return a !== b; }), {
    interactive: false,
    style: {color: '#a39b88', weight: 0.8, fill: false},
  }).addTo(map);

  // The background map: areas, then waters and streets (the larger above), then the names.
  function latLngs(steps) {
    const result = [];
    let x = 0;
    let y = 0;
    for (let i = 0; i + 1 < steps.length; i += 2) {
      x += steps[i];
      y += steps[i + 1];
      result.push([y / 1e5, x / 1e5]);
    }
    return result;
  }
  const areaStyles = {
    built: {stroke: false, fillColor: '#e4ded2', fillOpacity: 1},
    water: {stroke: false, fillColor: '#a8cbe3', fillOpacity: 1},
  };
  const lineStyles = {
    stream: {color: '#a8cbe3', weight: 1.5},
    river: {color: '#8fbbdc', weight: 3},
    minor: {color: '#ffffff', weight: 3},
    major: {color: '#f7dc8f', weight: 4.5},
    trunk: {color: '#f0a550', weight: 5.5},
  };
  const lineOrder = ['stream', 'river', 'minor', 'major', 'trunk'];
  basemap.areas.forEach(function (area) {
    L.polygon(latLngs(area.c), Object.assign({interactive: false}, areaStyles[area.k])).addTo(map);
  });
  let streets = 0;
  lineOrder.forEach(function (kind) {
    basemap.lines.forEach(function (line) {
      if (line.k !== kind) return;
      L.polyline(latLngs(line.c), Object.assign({interactive: false}, lineStyles[kind])).addTo(map);
      if (kind === 'minor' || kind === 'major' || kind === 'trunk') streets += 1;
    });
  });

  // The names: places by their size, then streets, the larger first, each street once per
  // stretch of about a kilometre. Only those that fit at the zoom shown are drawn, and none over
  // a point or over a name drawn before it: a place's name moves beside its place when a point
  // stands on it, and is left out when no side is free.
  const placeZooms = {city: 5, town: 8, village: 11, suburb: 13, hamlet: 13};
  const candidates = [];
  ['city', 'town', 'village', 'suburb', 'hamlet'].forEach(function (kind) {
    basemap.places.forEach(function (place) {
      if (place.k !== kind) return;
      candidates.push({text: place.n, at: L.latLng(latLngs(place.c)[0]),
        className: 'place-name place-' + kind, minimumZoom: placeZooms[kind], moves: true});
    });
  });
  const named = {};
  ['trunk', 'major', 'minor'].forEach(function (kind) {
    basemap.lines.forEach(function (line) {
      if (line.k !== kind || !line.n) return;
      const path = latLngs(line.c);
      const middle = path[Math.floor(path.length / 2)];
      const cell = line.n + '|' + Math.round(middle[0] * 100) + '|' + Math.round(middle[1] * 100);
      if (named[cell]) return;
      named[cell] = true;
      candidates.push({text: line.n, at: L.latLng(middle), className: 'street-name', minimumZoom: 15,
        moves: false});
    });
  });
  // A name's size as drawn: its text measured in the font of its class, with room for the
  // halo around the letters.
  const measure = document.createElement('canvas').getContext('2d');
  const fonts = {};
  function fontOf(className) {
    if (!fonts[className]) {
      const probe = element('div', 'Xg', 'leaflet-tooltip ' + className);
      probe.style.visibility = 'hidden';
      map.getPane('names').appendChild(probe);
      const style = getComputedStyle(probe);
      fonts[className] = {font: style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily,
        height: probe.offsetHeight};
      probe.remove();
    }
    return fonts[className];
  }
  function sizeOf(c) {
    if (c.halfWidth === undefined) {
      const font = fontOf(c.className);
      measure.font = font.font;
      c.halfWidth = measure.measureText(c.text).width / 2 + 3;
      c.halfHeight = font.height / 2 + 2;
    }
  }

  // The boxes taken on the screen, in cells of 64 pixels, so that a test looks only at the
  // boxes near it however many points there are.
  function Boxes() { this.cells = new Map(); }
  Boxes.prototype.cellsOf = function (box, visit) {
    for (let x = Math.floor(box.left / 64); x <= Math.floor(box.right / 64); x += 1) {
      for (let y = Math.floor(box.top / 64); y <= Math.floor(box.bottom / 64); y += 1) {
        visit(x + ',' + y);
      }
    }
  };
  Boxes.prototype.add = function (box) {
    const cells = this.cells;
    this.cellsOf(box, function (key) {
      if (!cells.has(key)) cells.set(key, []);
      cells.get(key).push(box);
    });
  };
  Boxes.prototype.overlaps = function (box) {
    const cells = this.cells;
    let found = false;
    this.cellsOf(box, function (key) {
      found = found || (cells.get(key) || []).some(function (t) {
        return t.left < box.right && box.left < t.right && t.top < box.bottom && box.top < t.bottom;
      });
    });
    return found;
  };

  // A point's circle with its outline, and a pixel of room.
  const pointReach = 10;
  const names = L.layerGroup().addTo(map);
  function showNames() {
    names.clearLayers();
    const zoom = map.getZoom();
    const near = map.getBounds().pad(0.5);
    const taken = new Boxes();
    points.forEach(function (point) {
      const at = point.getLatLng();
      if (!near.contains(at)) return;
      const p = map.project(at, zoom);
      taken.add({left: p.x - pointReach, right: p.x + pointReach, top: p.y - pointReach,
        bottom: p.y + pointReach});
    });
    candidates.forEach(function (c) {
      if (zoom < c.minimumZoom || !near.contains(c.at)) return;
      sizeOf(c);
      const p = map.project(c.at, zoom);
      // On the place, else above, below, right of or left of it, clear of a point there.
      const w = c.halfWidth;
      const h = c.halfHeight;
      const shifts = c.moves ? [[0, 0], [0, -h - pointReach], [0, h + pointReach],
        [w + pointReach, 0], [-w - pointReach, 0]] : [[0, 0]];
      const shift = shifts.find(function (s) {
        const x = p.x + s[0];
        const y = p.y + s[1];
        return !taken.overlaps({left: x - w, right: x + w, top: y - h, bottom: y + h});
      });
      if (shift === undefined) return;
      const x = p.x + shift[0];
      const y = p.y + shift[1];
      taken.add({left: x - w, right: x + w, top: y - h, bottom: y + h});
      L.tooltip({
        permanent: true, direction: 'center', className: c.className, interactive: false,
        pane: 'names', offset: shift,
      }).setLatLng(c.at).setContent(element('span', c.text)).addTo(names);
    });
  }

  const markers = L.layerGroup(points).addTo(map);

  const legend = document.getElementById('legend');
  classes.forEach(function (c) {
    if (c.name === 'unknown' && c.count === 0) return;
    const row = element('tr');
    const swatchCell = element('td');
    const swatch = element('span', undefined, 'swatch');
    swatch.style.background = c.colour;
    swatchCell.appendChild(swatch);
    row.appendChild(swatchCell);
    row.appendChild(element('td', c.label));
    row.appendChild(element('td', String(c.count), 'count'));
    legend.appendChild(row);
  });
  const noPosition = element('tr');
  noPosition.appendChild(element('td'));
  noPosition.appendChild(element('td', 'Without a position'));
  noPosition.appendChild(element('td', String(unplaced.length), 'count'));
  legend.appendChild(noPosition);

  document.getElementById('unplaced-heading').textContent =
      'Without a position (' + unplaced.length + ')';
  const list = document.getElementById('unplaced');
  unplaced.forEach(function (feature) {
    const item = element('li', feature.properties.name || '(no name)');
    if (feature.properties.address) {
      item.appendChild(document.createTextNode(' '));
      item.appendChild(element('span', feature.properties.address, 'address'));
    }
    list.appendChild(item);
  });

  // The points the view leaves out, listed anew as it moves; of a long list the first hundred.
  const outsideHeading = document.getElementById('outside-heading');
  const outsideList = document.getElementById('outside');
  const listedAtMost = 100;
  let outsideCount = 0;
  function listOutside() {
    const bounds = map.getBounds();
    const away = placed.filter(function (feature, i) {
      return !bounds.contains(points[i].getLatLng());
    });
    outsideList.replaceChildren();
    away.slice(0, listedAtMost).forEach(function (feature) {
      const item = element('li', feature.properties.name || '(no name)');
      item.appendChild(document.createTextNode(' '));
      item.appendChild(element('span', feature.properties.address, 'address'));
      outsideList.appendChild(item);
    });
    if (away.length > listedAtMost) {
      outsideList.appendChild(element('li', 'and ' + (away.length - listedAtMost) + ' more'));
    }
    outsideHeading.hidden = away.length === 0;
    outsideHeading.textContent = 'Outside the view (' + away.length + ')';
    outsideCount = away.length;
  }

  // What the view shows, kept on the body for anyone checking it.
  const body = document.body;
  function noteView() {
    const bounds = map.getBounds();
    body.setAttribute('data-view', [bounds.getSouth(), bounds.getWest(), bounds.getNorth(),
      bounds.getEast()].map(function (v) { return v.toFixed(5); }).join(','));
    body.setAttribute('data-outside', String(outsideCount));
  }
  function viewChanged() {
    showNames();
    listOutside();
    noteView();
  }
  map.on('moveend', viewChanged);
  viewChanged();

  if (basemap.lines.length + basemap.areas.length + basemap.places.length > 0) {
    document.getElementById('basemap-credit').hidden = false;
  }

  // The tiles are offered only with a connection, and loaded only once asked for: they tell
  // the tile server which part of the world the dossier is about.
  const tiles = L.tileLayer('https://tile.openstreetmap.org/{z}/{x}/{y}.png', {
    maxZoom: 19,
    attribution: '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors',
  });
  const tilesChoice = document.getElementById('tiles');
  tilesChoice.hidden = !navigator.onLine;
  tilesChoice.querySelector('input').addEventListener('change', function (event) {
    if (event.target.checked) tiles.addTo(map); else tiles.remove();
  });

  let drawnMarkers = 0;
  markers.eachLayer(function (marker) { if (map.hasLayer(marker)) drawnMarkers += 1; });
  body.setAttribute('data-markers', String(drawnMarkers));
  body.setAttribute('data-streets', String(streets));
  body.setAttribute('data-unplaced', String(list.children.length));
  body.setAttribute('data-resources', String(performance.getEntriesByType('resource').length));
  body.setAttribute('data-took', String(Math.round(performance.now())));
  body.setAttribute('data-ready', 'yes');
})();
