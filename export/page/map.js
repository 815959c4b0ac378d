// Draws the records of the page's data on an offline map: the outlines of the land and the
// countries, one point per positioned record coloured by its precision, a legend, and the
// records without a position beside the map. Every dossier text is placed as text, never as
// markup.
(function () {
  'use strict';
  const classes = [
    {name: 'address', label: 'Address (accuracy 8, 9)', colour: '#2e7d32'},
    {name: 'street', label: 'Street (accuracy 6, 7)', colour: '#ef6c00'},
    {name: 'town', label: 'Town or coarser (5 or less)', colour: '#c62828'},
    {name: 'unknown', label: 'Accuracy unknown', colour: '#757575'},
  ];
  const classNamed = {};
  classes.forEach(function (c) { c.count = 0; classNamed[c.name] = c; });

  const data = JSON.parse(document.getElementById('records').textContent);
  const world = JSON.parse(document.getElementById('world').textContent);

  function element(tag, text, className) {
    const e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  }

  document.getElementById('title').textContent = data.title;
  document.title = data.title + ' - Tarvek map';

  // The outlines are drawn half a view beyond each edge, so that neither a pan nor a window that
  // settles its size late shows where they were cut.
  const map = L.map('map', {worldCopyJump: true, zoomSnap: 0.5, renderer: L.svg({padding: 0.5})});

  const placed = data.features.filter(function (f) { return f.geometry !== null; });
  const unplaced = data.features.filter(function (f) { return f.geometry === null; });

  function popupFor(feature) {
    const p = feature.properties;
    const box = element('div');
    box.appendChild(element('div', p.name || '(no name)', 'popup-name'));
    box.appendChild(element('div', p.address));
    const accuracy = p.accuracy === null ? 'unknown' : String(p.accuracy);
    const precision = classNamed[feature.class].label;
    box.appendChild(element('div', 'Accuracy ' + accuracy + ' (' + precision + ')'));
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
      radius: 7, weight: 1.5, color: '#ffffff', fillColor: c.colour, fillOpacity: 0.9,
      className: 'tarvek-point',
    }).bindPopup(popupFor(feature));
  });

  // The view fits the points before anything is drawn, so the outlines are drawn for it.
  if (points.length === 1) {
    map.setView(points[0].getLatLng(), 13);
  } else if (points.length > 1) {
    map.fitBounds(L.featureGroup(points).getBounds(), {padding: [30, 30], maxZoom: 15});
  } else {
    map.setView([30, 10], 2);
  }
  L.geoJSON(topojson.feature(world, world.objects.land), {
    interactive: false,
    style: {stroke: false, fillColor: '#f6f3ea', fillOpacity: 1},
  }).addTo(map);
  L.geoJSON(topojson.mesh(world, world.objects.countries, function (a, b) { return a !== b; }), {
    interactive: false,
    style: {color: '#a39b88', weight: 0.8, fill: false},
  }).addTo(map);
  points.forEach(function (point) { point.addTo(map); });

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

  const body = document.body;
  body.setAttribute('data-markers', String(document.querySelectorAll('path.tarvek-point').length));
  body.setAttribute('data-unplaced', String(list.children.length));
  body.setAttribute('data-resources', String(performance.getEntriesByType('resource').length));
  body.setAttribute('data-ready', 'yes');
})();
