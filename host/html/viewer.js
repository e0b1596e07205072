/* The viewer's script: a placeholder until the viewer lands. */
document.documentElement.dataset.state = 'ready';
